#include "ui/widgets.h"

#include "data/resultset.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace quenzo::ui {

namespace {
constexpr int kTitleHeight = 20;
}

void useFaceColours(QWidget* widget) {
    const QPalette system = QApplication::palette();
    QPalette p = widget->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText})
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, role, system.color(group, role));
    widget->setPalette(p);
}

QIcon standardIcon(QStyle::StandardPixmap which) { return QApplication::style()->standardIcon(which); }

QPushButton* button(const QString& text, QStyle::StandardPixmap icon, QWidget* parent, const QRect& geometry) {
    auto* b = new QPushButton(standardIcon(icon), text, parent);
    b->setIconSize(QSize(16, 16));
    if (geometry.isValid()) b->setGeometry(geometry);
    return b;
}

QLineEdit* lineEdit(QWidget* parent, const QRect& geometry) {
    auto* e = new QLineEdit(parent);
    if (geometry.isValid()) e->setGeometry(geometry);
    return e;
}

QLabel* label(const QString& text, QWidget* parent, const QRect& geometry) {
    auto* l = new QLabel(text, parent);
    if (geometry.isValid()) l->setGeometry(geometry);
    return l;
}

TitledPanel::TitledPanel(const QString& title, QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    useFaceColours(this);
    setAutoFillBackground(true);
    if (!title.isEmpty()) {
        title_ = new QLabel(title, this);
        title_->setAlignment(Qt::AlignCenter);
        title_->setAutoFillBackground(true);
        QPalette p = title_->palette();
        p.setColor(QPalette::Window, kNavy);
        p.setColor(QPalette::WindowText, Qt::white);
        title_->setPalette(p);
        QFont f = title_->font();
        f.setBold(true);
        title_->setFont(f);
    }
    hide();
}

int TitledPanel::contentTop() const { return title_ ? kTitleHeight + 2 : 2; }

void TitledPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (title_) title_->setGeometry(2, 2, width() - 4, kTitleHeight);
}

PieGauge::PieGauge(QWidget* parent) : QWidget(parent) {}

void PieGauge::setMaximum(int maximum) {
    maximum_ = maximum;
    update();
}

void PieGauge::setProgress(int progress) {
    progress_ = progress;
    update();
}

int PieGauge::percent() const {
    if (maximum_ <= 0) return 0;
    return std::clamp(int(qint64(progress_) * 100 / maximum_), 0, 100);
}

void PieGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height()) - 4;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    p.setBrush(kNavy);
    // From twelve o'clock, clockwise; Qt counts angles in 1/16 degree, counter-clockwise.
    p.drawPie(circle, 90 * 16, -percent() * 360 * 16 / 100);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const QString text = QString::number(percent()) + u'%';
    const QRect box = p.fontMetrics().boundingRect(text).adjusted(-3, -1, 3, 1);
    const QRect label(rect().center() - QPoint(box.width() / 2, box.height() / 2), box.size());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(label);
    p.setPen(kNavy);
    p.drawText(label, Qt::AlignCenter, text);
}

ResultSetModel::ResultSetModel(data::ResultSet& rows, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), columns_(std::move(columns)) {
    // A listener cannot be removed: one left behind by a destroyed model does nothing.
    rows_.addListener([self = QPointer<ResultSetModel>(this)] {
        if (!self) return;
        self->beginResetModel();
        self->endResetModel();
    });
}

int ResultSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !rows_.isOpen()) return 0;
    return rows_.recordCount();
}

int ResultSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant ResultSetModel::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !rows_.isOpen()) return {};
    const Column& column = columns_[index.column()];
    return column.format.show(rows_.valueAt(index.row(), column.field));
}

bool ResultSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !writer_ || !index.isValid()) return false;
    if (!writer_(index.row(), columns_[index.column()], value.toString())) return false;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ResultSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (writer_) f |= Qt::ItemIsEditable;
    return f;
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return columns_.value(section).heading;
}

RowSelector::RowSelector(QTableView* grid, data::ResultSet& rows) : QObject(grid), grid_(grid), rows_(rows) {
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (!syncing_ && current.isValid()) moveTo(current.row());
    });
    // Registered after the model's listener: the grid holds the new rows by then.
    rows_.addListener([self = QPointer<RowSelector>(this)] {
        if (self) self->sync();
    });
    grid->installEventFilter(this);
}

void RowSelector::moveTo(int row) {
    if (!rows_.isOpen()) return;
    if (rows_.recNo() != row + 1) {
        rows_.first();
        rows_.moveBy(row);
        emit moved();
    }
    sync();
}

void RowSelector::sync() {
    if (syncing_) return;
    syncing_ = true;
    const int row = rows_.isOpen() ? rows_.recNo() - 1 : -1;
    grid_->setCurrentIndex(row >= 0 ? grid_->model()->index(row, 0) : QModelIndex());
    syncing_ = false;
}

bool RowSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::Show)) sync();
    return QObject::eventFilter(watched, event);
}

}  // namespace quenzo::ui
