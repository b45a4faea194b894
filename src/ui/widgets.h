#pragma once

#include "ui/columnbinding.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QStringList>
#include <QStyle>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quenzo::data {
class ResultSet;
}

namespace quenzo::ui {

inline const QColor kNavy(0, 0, 128);

// The panels and bars of the window keep the system's face colour and text
// colour whatever background colour the settings give the window.
void useFaceColours(QWidget* widget);

// Controls placed where a panel's design puts them; buttons carry a small picture.
QIcon standardIcon(QStyle::StandardPixmap which);
QPushButton* button(const QString& text, QStyle::StandardPixmap icon, QWidget* parent, const QRect& geometry = {});
QLineEdit* lineEdit(QWidget* parent, const QRect& geometry = {});
QLabel* label(const QString& text, QWidget* parent, const QRect& geometry = {});

// A panel of the window: a raised frame placed by the operation that shows
// it, with a navy title bar in white bold text when it has a title.
class TitledPanel : public QFrame {
    Q_OBJECT
public:
    explicit TitledPanel(const QString& title, QWidget* parent);
    // Height of the title bar; content starts below it.
    int contentTop() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* title_ = nullptr;
};

// The progress gauge: a navy pie that fills clockwise, with the percentage
// written in its middle.
class PieGauge : public QWidget {
    Q_OBJECT
public:
    explicit PieGauge(QWidget* parent);
    void setMaximum(int maximum);
    void setProgress(int progress);
    int maximum() const { return maximum_; }
    int progress() const { return progress_; }
    int percent() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maximum_ = 100;
    int progress_ = 0;
};

// Rows of a result set as a table: one column per field, with its heading,
// shown through the field's format. Read-only unless given a writer.
class ResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString heading;
        ColumnFormat format = ColumnFormat::text();
    };
    // Stores the text typed into a cell; false when it was not taken.
    using Writer = std::function<bool(int row, const Column& column, const QString& text)>;

    ResultSetModel(data::ResultSet& rows, QList<Column> columns, QObject* parent);
    void setWriter(Writer writer) { writer_ = std::move(writer); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    data::ResultSet& rows_;
    QList<Column> columns_;
    Writer writer_;
};

// Keeps a grid's current row on the current row of the result set it shows,
// and makes the row the user chooses in the grid the result set's current
// row. A grid that takes the focus or comes into view takes the result set's
// row first, so that it never moves the result set by itself.
class RowSelector : public QObject {
    Q_OBJECT
public:
    // The grid already shows the result set through its model.
    RowSelector(QTableView* grid, data::ResultSet& rows);
    // Makes `row` (0-based) current; leaving a changed row posts it first.
    void moveTo(int row);
    // The grid's current row set from the result set's.
    void sync();

signals:
    // The result set's current row moved to the row chosen in the grid.
    void moved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* grid_;
    data::ResultSet& rows_;
    bool syncing_ = false;
};

}  // namespace quenzo::ui
