#pragma once

#include <QObject>
#include <QtGlobal>

#include <memory>

namespace quenzo::test {

// A window's widget, action or timer by its object name: the window keeps
// them private, and a test reaches them as a user's tools would. A test that
// asks for one the window lacks stops there, naming it.
template <class T>
T* named(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no %s named \"%s\" under %s", T::staticMetaObject.className(), name, parent->metaObject()->className());
    return found;
}

template <class T>
T* named(const QObject& parent, const char* name) {
    return named<T>(&parent, name);
}

template <class T, class P>
T* named(const std::unique_ptr<P>& parent, const char* name) {
    return named<T>(parent.get(), name);
}

}  // namespace quenzo::test
