# Each folder of src/ includes only from itself and the folders below it;
# balance and acquisitions stand side by side and share what they need
# through routines; sngpc reads the books through the balance, and the
# conference may show what sngpc finds, never the reverse; routines, balance,
# acquisitions and sngpc never include widgets. Run with
# -DSOURCE_DIR=<repository>/src.
set(order platform settings data reports routines balance acquisitions sngpc conference startup ui app)
set(bad "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(file IN LISTS files)
    string(REGEX MATCH "^[a-z]+" folder ${file})
    list(FIND order ${folder} rank)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^#include [\"<]")
    foreach(line IN LISTS includes)
        if(line MATCHES "^#include \"([a-z]+)/")
            set(used ${CMAKE_MATCH_1})
            list(FIND order ${used} usedRank)
            if(usedRank GREATER rank OR (folder STREQUAL "balance" AND used STREQUAL "acquisitions")
               OR (folder STREQUAL "acquisitions" AND used STREQUAL "balance"))
                string(APPEND bad "  ${file}: ${line}\n")
            endif()
        elseif(line MATCHES "^#include <Q(Widget|Dialog|Action|MainWindow|Menu|PushButton|Label|LineEdit|Application)"
               AND folder MATCHES "^(routines|balance|acquisitions|sngpc)$")
            string(APPEND bad "  ${file}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(bad)
    message(FATAL_ERROR "includes against the folders' order:\n${bad}")
endif()
