#pragma once

#include <QAbstractTableModel>
#include <QFrame>
#include <QStringList>

class QLabel;

namespace quenzo::data {
class ResultSet;
}

namespace quenzo::ui {

inline const QColor kNavy(0, 0, 128);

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

// Rows of a result set as a read-only table: one column per field, with its heading.
class ResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString heading;
    };
    ResultSetModel(data::ResultSet& rows, QList<Column> columns, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    data::ResultSet& rows_;
    QList<Column> columns_;
};

}  // namespace quenzo::ui
