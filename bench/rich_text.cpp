// A 2 KB chat message laid out plainly against the same message with 12 links and 12 quad tags
// set on a MixText label, in the same run (target: at most 3x).
//   RichText/BaselinePlainText  the text generator laying out the message without markup
//   RichText/MixText2KB         set on a MixText: link rewriting, tag parsing, layout, hidden
//                               placeholders, picture mesh, link boxes
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/time/FrameDriver.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/UITypes.h"
#include "ui/MixText.h"

using namespace engine;

namespace {

// About 2 KB of words; with markup 12 of the early word groups carry a link and a picture.
std::string Message(bool markup) {
    std::string out;
    int piece = 0, tagged = 0;
    while (out.size() < 2048) {
        if (markup && piece % 4 == 1 && tagged < 12) {
            ++tagged;
            out += "<a href=row:" + std::to_string(4700 + piece) + ">Stone Golem</a> ";
            out += "<quad size=16 width=1 type=image index=1 len=1 /> ";
        } else {
            out += "hits the archer for 120 damage ";
        }
        ++piece;
    }
    return out;
}

TextGenerationSettings Settings() {
    TextGenerationSettings s;
    s.fontSize = 16;
    s.generationExtents = {600, 2000};
    s.alignByGeometry = true;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    return s;
}

void BaselinePlainText(benchmark::State& state) {
    const std::string text = Message(false);
    TextGenerator g;
    for (auto _ : state) {
        g.Invalidate();
        g.Populate(text, Settings());
        benchmark::DoNotOptimize(g.verts().data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void MixText2KB(benchmark::State& state) {
    Debug::SetMinLevel(LogLevel::Warning);
    ScopedEngine engine;
    RegisterUITypes();
    UIExpand::MixText::StaticType();
    UIExpand::SpriteGraphic::StaticType();
    Ref<GameObject> go = GameObject::Create("Log", nullptr, &RectTransform::StaticType());
    dynamic_cast<RectTransform*>(go->transform())->SetSizeDelta({600, 2000});
    Ref<GameObject> child = GameObject::Create("Sprites", go->transform(), &RectTransform::StaticType());
    child->AddComponent<UIExpand::SpriteGraphic>();
    auto* label = go->AddComponent<UIExpand::MixText>();
    label->SetFontSize(16);
    const std::string text = Message(true);
    for (auto _ : state) {
        label->SetText(text);
        label->SetVerticesDirtyMy();
        benchmark::DoNotOptimize(label->m_HrefInfos.data());
        label->SetText(std::string());  // the next round sets it anew
    }
    state.counters["links"] = static_cast<double>(label->m_HrefInfos.size());
    state.counters["bytes"] = static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(BaselinePlainText)->Name("RichText/BaselinePlainText");
BENCHMARK(MixText2KB)->Name("RichText/MixText2KB");
BENCHMARK_MAIN();
