#include "platform/QtDialogTexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <QTabBar>

#include <functional>
#include <utility>
#include <vector>

namespace qor {

namespace {

// A widget's place in its dialog: the classes and names of the widgets from the dialog down to it, each
// with its rank among the siblings of the same class and name; the same in a twin made the same way.
QString placeIn(const QWidget& dialog, const QWidget& widget) {
    QStringList steps;
    for (const QWidget* at = &widget; at != nullptr && at != &dialog; at = at->parentWidget()) {
        int rank = 0;
        if (const QWidget* parent = at->parentWidget())
            for (const QObject* sibling : parent->children()) {
                if (sibling == at) break;
                if (sibling->objectName() == at->objectName() && sibling->metaObject() == at->metaObject()) ++rank;
            }
        steps.prepend(QStringLiteral("%1:%2:%3").arg(QLatin1String(at->metaObject()->className()),
                                                     at->objectName(), QString::number(rank)));
    }
    return steps.join(QLatin1Char('/'));
}

// One text a widget shows, found by the widget's place and what it is ("tip", "text", "item 3").
struct TTextSpot {
    QString Key;
    QString Text;
    std::function<void(const QString&)> Set;
};

// Every text the dialog shows that Qt may have written from its catalog.
std::vector<TTextSpot> textSpots(QWidget& dialog) {
    std::vector<TTextSpot> spots;
    spots.push_back({QStringLiteral("title"), dialog.windowTitle(),
                     [&dialog](const QString& text) { dialog.setWindowTitle(text); }});
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        const QString place = placeIn(dialog, *widget) + QLatin1Char('#');
        spots.push_back({place + QStringLiteral("tip"), widget->toolTip(),
                         [widget](const QString& text) { widget->setToolTip(text); }});
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            spots.push_back({place + QStringLiteral("text"), label->text(),
                             [label](const QString& text) { label->setText(text); }});
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            spots.push_back({place + QStringLiteral("text"), button->text(),
                             [button](const QString& text) { button->setText(text); }});
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            spots.push_back({place + QStringLiteral("text"), box->title(),
                             [box](const QString& text) { box->setTitle(text); }});
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                spots.push_back({place + QString::number(i), tabs->tabText(i),
                                 [tabs, i](const QString& text) { tabs->setTabText(i, text); }});
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                spots.push_back({place + QString::number(i), combo->itemText(i),
                                 [combo, i](const QString& text) { combo->setItemText(i, text); }});
        }
    }
    return spots;
}

QHash<QString, QString> textsByKey(QWidget& dialog) {
    QHash<QString, QString> texts;
    for (const TTextSpot& spot : textSpots(dialog)) texts.insert(spot.Key, spot.Text);
    return texts;
}

class TTwinTexts : public QObject {
public:
    TTwinTexts(QWidget& dialog, TDialogTwinMaker makeTwin)
        : QObject(&dialog), dialog_(dialog), makeTwin_(std::move(makeTwin)), written_(textsByKey(dialog)) {
        dialog.setProperty(kTextsOfTwinProperty, true);
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &dialog_) return false;
        // The texts still as Qt wrote them are noted before the dialog's own widgets take the change (a
        // button box writes its standard captions again, over the dialog's "Print"); the twin's texts are
        // taken once they did.
        if (event->type() == QEvent::LanguageChange && !pending_) {
            pending_ = true;
            asWritten_.clear();
            for (const TTextSpot& spot : textSpots(dialog_))
                if (const auto written = written_.constFind(spot.Key);
                    written != written_.constEnd() && spot.Text == *written)
                    asWritten_.append(spot.Key);
            QMetaObject::invokeMethod(this, [this] { takeTwinTexts(); }, Qt::QueuedConnection);
        }
        // Showing, the dialog writes more texts (a print dialog its printer's location and type): what Qt
        // writes then is what a twin shown the same way shows.
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            written_ = twinTexts();
        }
        return false;
    }

private:
    // The texts of a twin made now, shown off the screen where the dialog is shown.
    QHash<QString, QString> twinTexts() {
        const std::unique_ptr<QWidget> twin = makeTwin_();
        if (twin == nullptr) return {};
        if (shown_) {
            twin->setAttribute(Qt::WA_DontShowOnScreen);
            twin->show();
        }
        return textsByKey(*twin);
    }

    // A text still as Qt wrote it takes the twin's; the twin's texts are what Qt wrote from now on.
    void takeTwinTexts() {
        pending_ = false;
        const QHash<QString, QString> fresh = twinTexts();
        const QSet<QString> asWritten(asWritten_.begin(), asWritten_.end());
        for (const TTextSpot& spot : textSpots(dialog_)) {
            const auto now = fresh.constFind(spot.Key);
            if (!asWritten.contains(spot.Key) || now == fresh.constEnd()) continue;
            if (*now != spot.Text) spot.Set(*now);
            written_.insert(spot.Key, *now);
        }
    }

    QWidget& dialog_;
    TDialogTwinMaker makeTwin_;
    QHash<QString, QString> written_;  // by place, the texts as Qt wrote them in the language shown
    bool shown_ = false;
    bool pending_ = false;     // a change is taken once the dialog's widgets took it
    QStringList asWritten_;    // the places whose texts were still as Qt wrote them at the change
};

}  // namespace

void FollowLanguageLikeTwin(QWidget& dialog, TDialogTwinMaker makeTwin) {
    new TTwinTexts(dialog, std::move(makeTwin));
}

bool FollowsTwinTexts(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget())
        if (widget->property(kTextsOfTwinProperty).toBool()) return true;
    return false;
}

}  // namespace qor
