#include "ui/UIWidgetBindings.h"

#include <string>

#include "script/Binding.h"
#include "ui/ChineseConvertLetter.h"

void BindUIWidgets(lua_State* L) {
    script::Class<ChineseConvertLetter>(L, "ChineseConvertLetter")
        .StaticMethod("GetInstance", &ChineseConvertLetter::GetInstance)
        .Method("GetSpellCode", [](ChineseConvertLetter& c, std::string s) { return c.GetSpellCode(s); });
}
