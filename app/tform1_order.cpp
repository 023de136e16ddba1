// The order "Reihenfolge" the batches take the selection in, and the
// capture times it may need: the plan sorts (on the preview's worker, where
// the capture times are read), and the list takes the plan's order when the
// plan lands, so what the list shows is the order the counters follow.
#include "app/tform1.h"

#include "batch/plan/metadatacapturetimes.h"

#include <QAbstractItemView>

namespace nw {

namespace {

const QString kOrderKey = QStringLiteral("Reihenfolge");

}  // namespace

void TForm1::setupOrder() {
    // One cache for the whole session: typing into a field reads no photo again.
    captureTimes_ = std::make_shared<MetadataCaptureTimes>(*services_.fs);

    Label20 = new QLabel(QStringLiteral("Reihenfolge:"), naenderung);
    Label20->setObjectName(QStringLiteral("Label20"));
    Label20->setGeometry(28, 126, 70, 21);
    reihenfolge = new QComboBox(naenderung);
    reihenfolge->setObjectName(QStringLiteral("reihenfolge"));
    reihenfolge->setEditable(false);
    reihenfolge->addItems(entryOrderNames());
    reihenfolge->setGeometry(99, 126, 127, 21);
    Label20->setBuddy(reihenfolge);
    if (services_.settings != nullptr) {
        const qsizetype at =
            entryOrderNames().indexOf(services_.settings->value(kOrderKey).toString());
        reihenfolge->setCurrentIndex(at < 0 ? 0 : int(at));
    }
    QWidget::setTabOrder(erweiterung, reihenfolge);
    QWidget::setTabOrder(reihenfolge, RadioButton2);
    connect(reihenfolge, &QComboBox::currentIndexChanged, this, [this] {
        if (services_.settings != nullptr) {
            services_.settings->setValue(kOrderKey, reihenfolge->currentText());
        }
        schedulePreview();
    });
    followOrderInExample();
}

void TForm1::followOrderInExample() {
    // The rows are the selection's in the order of the latest plan: every
    // change of them may bring another first entry.
    connect(preview_, &QAbstractItemModel::modelReset, this, &TForm1::updateExample);
    connect(preview_, &QAbstractItemModel::layoutChanged, this, &TForm1::updateExample);
    connect(preview_, &QAbstractItemModel::rowsInserted, this, &TForm1::updateExample);
    connect(preview_, &QAbstractItemModel::rowsRemoved, this, &TForm1::updateExample);
}

void TForm1::passOrder(PlanRequest& request) const {
    request.order = entryOrderByName(reihenfolge->currentText());
    request.captureTimes = captureTimes_;
}

}  // namespace nw
