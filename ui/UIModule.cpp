#include "ui/UIModule.h"

#include "engine/ui/UITypes.h"
#include "ui/ButtonEx.h"
#include "ui/TableView.h"
#include "ui/UIBindings.h"

void RegisterUIExpandTypes() {
    engine::RegisterUITypes();
    UIExpand::TableViewCell::StaticType();
    UIExpand::TableView::StaticType();
    ButtonEx::StaticType();
    DragButtonEx::StaticType();
}

FrameworkModule UIModule() {
    FrameworkModule m;
    m.name = "ui";
    m.registerTypes = &RegisterUIExpandTypes;
    m.binders = {{"ui", &BindUIExpand}};
    return m;
}
