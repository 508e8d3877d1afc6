/*
 * Makes the drawable pieces of the menu: coloured rectangles, texts, hit areas and whole buttons.
 * Rectangles end up as fill records that FillGradient adds to a shape, and CMenuShapes keeps one
 * filled prototype a key and hands out copies of it. MakeButton puts these together, starting from
 * MakeHitButton, then adding a framed shape for each look and the caption. Children go in through
 * AddChild, whose depths follow the order of the calls, so that order decides both what covers
 * what and the index of each child.
 */
#include "content/builder/menu_objects.h"

#include "content/builder/font_catalogue.h"
#include "engine/toolkit2d/brush2d.h"
#include "engine/toolkit2d/object2d.h"
#include "engine/toolkit2d/path2d.h"

#include <cstring>

namespace content {

namespace {

constexpr SMenuColour kWhite{255, 255, 255, 255};
constexpr SMenuColour kDim{170, 182, 204, 255};
constexpr SMenuColour kHighlight{194, 186, 50, 255};
constexpr float kBorder = 2.0f;
// The part of a text's height below its baseline, near enough for every menu font to centre a caption.
constexpr float kBelowBaseline = 0.2f;

struct SLook {
    SMenuColour edge;
    SMenuColour inside;
};

// Idle, pressed and hover looks of each button kind.
SLook LookOf(EMenuLook look, std::int32_t state)
{
    const SLook plain[3] = {
        {{90, 120, 170, 255}, {30, 44, 70, 230}}, {kHighlight, {70, 66, 20, 240}}, {kHighlight, {44, 62, 96, 240}}};
    const SLook box[3] = {
        {{120, 140, 170, 255}, {10, 14, 22, 230}}, {kHighlight, {10, 14, 22, 240}}, {kHighlight, {16, 22, 34, 240}}};
    // The state indexes the tables unchecked: 0 idle, 1 pressed, 2 hover.
    return look == EMenuLook::kTextBox ? box[state] : plain[state];
}

// The state is part of the key because the three looks of a button have the same size and differ
// only in colour.
std::string Key(const char* kind, float w, float h, std::int32_t state)
{
    return std::string(kind) + ":" + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)) +
           ":" + std::to_string(state);
}

}  // namespace

// Only the prototypes are destroyed here; the shapes that Shape returned are not in the map and
// belong to whoever asked for them.
CMenuShapes::~CMenuShapes()
{
    for (const auto& entry : m_prototypes) {
        ox::Object2DDestroy(entry.second);
    }
}

// The fill function runs only on the first call for a key and is ignored afterwards, so the key
// must cover everything that changes the drawing. It runs before this returns and is not kept,
// which lets callers capture locals by reference.
ox::Object2D* CMenuShapes::Shape(const std::string& key, const std::function<void(ox::Object2D*)>& fill)
{
    auto found = m_prototypes.find(key);
    if (found == m_prototypes.end()) {
        ox::Object2D* prototype = ox::Shape2DCreate();
        fill(prototype);
        found = m_prototypes.emplace(key, prototype).first;
    }
    // Even the first caller gets a copy, so the prototype never enters a scene and the destructor
    // can destroy it.
    ox::Object2D* shape = ox::Shape2DCreate();
    ox::Object2DCopy(shape, found->second);
    return shape;
}

ox::Object2D* AddChild(ox::Object2D* parent, ox::Object2D* child)
{
    // The count is read before the child is added, so it equals the index the child is about to
    // get: 0 for the first, 1 for the second.
    ox::Object2DSetDepth(child, ox::Object2DGetChildCount(parent));
    return ox::Scene2DAddChild(parent, child);
}

void FillRect(ox::Object2D* shape, float x, float y, float w, float h, const SMenuColour& colour)
{
    FillGradient(shape, x, y, w, h, colour, colour);
}

void FillGradient(ox::Object2D* shape, float x, float y, float w, float h, const SMenuColour& bottom,
                  const SMenuColour& top)
{
    ox::Path2D* path = ox::Path2DCreate();
    ox::Path2DRect(path, x, y, w, h);
    ox::Brush2D* brush = ox::Brush2DCreate();
    const ox::Brush2DRGBA low{bottom.r, bottom.g, bottom.b, bottom.a};
    const ox::Brush2DRGBA high{top.r, top.g, top.b, top.a};
    // The corner colours go in as the two lower ones, then the two upper ones.
    ox::Brush2DSetRGBA(brush, &low, &low, &high, &high);
    ox::Shape2DAddRecord(shape, ox::kShape2DFill, path, brush);
    ox::Brush2DDestroy(brush);
}

void FillFramed(ox::Object2D* shape, float w, float h, float border, const SMenuColour& edge, const SMenuColour& inside)
{
    // The edge colour fills the whole rectangle and the inside is laid over it, so the order
    // matters. A 100 x 40 frame with a border of 2 gets an inside of 96 x 36 at (2, 2).
    FillRect(shape, 0.0f, 0.0f, w, h, edge);
    FillRect(shape, border, border, w - 2.0f * border, h - 2.0f * border, inside);
}

void PlaceAt(ox::Object2D* object, const SMenuRect& rect)
{
    // The lower-left corner is the bottom edge with its sign turned: a top of 100 and a height of
    // 40 give y = -140.
    ox::Object2DTranslate(object, rect.x, -(rect.y + rect.h));
}

const char* MenuFontName(EMenuFont font)
{
    switch (font) {
    case EMenuFont::kTitle:
        return "muffinship";
    case EMenuFont::kBody:
        return "gunship12";
    case EMenuFont::kCaption:
        break;
    }
    return "Pakenham16";
}

float MenuTextWidth(EMenuFont font, float height, const std::string& text)
{
    for (const SFont& entry : FontCatalogue()) {
        if (std::strcmp(entry.name, MenuFontName(font)) == 0) {
            // Ten characters of a font 8 wide and 16 high, shown at height 32, take 10 * 8 * 32 /
            // 16 = 160 units. The size counts bytes, so a multi-byte character would count more
            // than once.
            return static_cast<float>(text.size()) * static_cast<float>(FontGlyphWidth(entry)) * height /
                   static_cast<float>(entry.pixels);
        }
    }
    // A font not in the catalogue has width 0, and a centred text then starts at its middle
    // instead of around it.
    return 0.0f;
}

ox::Object2D* MakeText(const std::string& text, EMenuFont font, float height, float x, float baseline, bool centred,
                       const SMenuColour& colour)
{
    ox::Object2D* object = ox::Text2DCreate(text.c_str(), MenuFontName(font));
    ox::Text2DSetHeight(object, height);
    const ox::Brush2DRGBA rgba{colour.r, colour.g, colour.b, colour.a};
    ox::Brush2DSetRGBA(ox::Text2DGetBrush(object), &rgba, &rgba, &rgba, &rgba);
    const float left = centred ? x - MenuTextWidth(font, height, text) / 2.0f : x;
    ox::Object2DTranslate(object, left, baseline);
    return object;
}

ox::Object2D* MakeCaption(const std::string& text, float w, float h, const SMenuColour& colour)
{
    const float height = 16.0f;
    // Centres the 16-unit line, then lifts the baseline by the part below it: a box 40 high gives
    // 12 + 3.2 = 15.2.
    const float baseline = (h - height) / 2.0f + kBelowBaseline * height;
    return MakeText(text, EMenuFont::kCaption, height, w / 2.0f, baseline, true, colour);
}

ox::Object2D* MakeScreenText(const SMenuText& text)
{
    return MakeText(text.text, text.font, text.height, text.x, -text.baseline, text.centred, text.dim ? kDim : kWhite);
}

ox::Object2D* MakeHitButton(const SMenuRect& rect)
{
    ox::Object2D* button = ox::Scene2DCreate();
    // The hit area sits two levels down, inside a holder that is child 0 of the button; MakeButton
    // adds its looks behind it.
    ox::Object2D* holder = AddChild(button, ox::Scene2DCreate());
    ox::Object2D* area = AddChild(holder, ox::HitArea2DCreate());
    ox::Path2DRect(ox::HitArea2DGetPath(area), 0.0f, 0.0f, rect.w, rect.h);
    PlaceAt(button, rect);
    return button;
}

ox::Object2D* MakeButton(CMenuShapes& shapes, const SMenuButton& button)
{
    ox::Object2D* object = MakeHitButton(button.rect);
    const char* kind = button.look == EMenuLook::kTextBox ? "box" : "button";
    // The looks become children 1 to 3 and a caption child 4, so a button without a caption has
    // four children.
    for (std::int32_t state = 0; state < 3; ++state) {
        const SLook look = LookOf(button.look, state);
        AddChild(object, shapes.Shape(Key(kind, button.rect.w, button.rect.h, state), [&](ox::Object2D* shape) {
            FillFramed(shape, button.rect.w, button.rect.h, kBorder, look.edge, look.inside);
        }));
    }
    if (!button.caption.empty()) {
        AddChild(object, MakeCaption(button.caption, button.rect.w, button.rect.h, kWhite));
    }
    return object;
}

}  // namespace content
