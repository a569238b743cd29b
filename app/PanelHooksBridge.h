#pragma once
// The curve panel as the data layer calls it (datasources/PanelHooks.h): the main window installs one
// bridge on its panel at start-up and removes it before the panel goes.
#include <QPointer>

#include "datasources/PanelHooks.h"

namespace qor {

class TPanelA;

class TPanelHooksBridge : public CurvePanelHooks {
public:
    explicit TPanelHooksBridge(TPanelA* panel);

    void allRefresh() override;
    void composeView(bool toNavigator) override;
    void clearDragTip() override;
    void setWaitCursor(bool waiting) override;
    void selectArea(int area) override;

private:
    QPointer<TPanelA> panel_;
    int waitDepth_ = 0;  // the override cursors this bridge has pushed
};

}  // namespace qor
