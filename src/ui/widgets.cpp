#include "ui/widgets.h"

#include "data/resultset.h"

#include <QLabel>
#include <QPainter>

namespace quenzo::ui {

namespace {
constexpr int kTitleHeight = 20;
}

TitledPanel::TitledPanel(const QString& title, QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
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
    rows_.addListener([this] {
        beginResetModel();
        endResetModel();
    });
}

int ResultSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !rows_.isOpen()) return 0;
    return rows_.recordCount();
}

int ResultSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant ResultSetModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !rows_.isOpen()) return {};
    return rows_.valueAt(index.row(), columns_[index.column()].field).toString();
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return columns_.value(section).heading;
}

}  // namespace quenzo::ui
