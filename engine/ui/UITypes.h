#pragma once
// Registers the interface types (RectTransform, Canvas, Graphic, Image, Text, Selectable,
// Button, InputField, EventSystem) so scene-object files and scripts can name them. Call
// once at start-up, before loading files with "rect" sections. Idempotent.
namespace engine {

void RegisterUITypes();

}  // namespace engine
