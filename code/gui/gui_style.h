#pragma once

#include <cstdint>
#include <memory>

#include "gui_color.h"
#include "gui_property_set.h"
#include "geom/a_rect.h"

class aImage;
class aSprite;

namespace GUI {

// How an edge or the interior of a style is drawn.
enum : int32_t { FILL_NONE = 1, FILL_STRETCH = 2, FILL_TILE = 3 };

// A nine-part frame cut from one image: four corners kept at their size, four edges and the
// interior stretched, tiled or left out. Named in "style" sections of layout scripts.
class Style : public PropertySet {
public:
    // The parts in their order.
    enum Part : int {
        TOP_LEFT = 0,
        TOP_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_RIGHT,
        LEFT,
        TOP,
        RIGHT,
        BOTTOM,
        INTERIOR,
        PART_COUNT
    };
    // Edges of the edge types.
    enum Edge : int { EDGE_LEFT = 0, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM };

    Style();
    ~Style() override;

    void EndFillProperties() override { MakeFromScript(); }
    // Converts the properties into the image, the edge and fill types and the parts.
    void MakeFromScript();
    // Draws the frame into the rectangle; nothing without an image or with an alpha byte of 0.
    void Draw(int x, int y, int width, int height, uint32_t color) const;
    int GetMinWidth() const;
    int GetMinHeight() const;

    aImage* GetImage() const { return m_image; }
    void SetImage(aImage* image) { m_image = image; }
    const aRect& GetPart(Part part) const { return m_parts[part]; }
    void SetPart(Part part, const aRect& rect) { m_parts[part] = rect; }
    int32_t GetFillType() const { return m_fillType; }
    void SetFillType(int32_t type) { m_fillType = type; }
    int32_t GetEdgeType(Edge edge) const { return m_edgeTypes[edge]; }
    void SetEdgeType(Edge edge, int32_t type) { m_edgeTypes[edge] = type; }

private:
    aImage* m_image = nullptr;
    aRect m_parts[PART_COUNT];
    int32_t m_fillType = FILL_NONE;
    int32_t m_edgeTypes[4] = {FILL_NONE, FILL_NONE, FILL_NONE, FILL_NONE};

    PropertyValue m_pImage, m_pAutoSlice, m_pEdgeGlobal, m_pFillType, m_pTopLeft, m_pTopRight, m_pBottomLeft,
        m_pBottomRight, m_pLeft, m_pTop, m_pRight, m_pBottom, m_pInterior, m_pEdgeLeft, m_pEdgeTop, m_pEdgeRight,
        m_pEdgeBottom;
};


// The image part scaled into the target rectangle, turned by angle about the centre.
void DrawImageRect(const aImage* image, const aRect& source, const aRect& target, uint32_t color, float angle = 0.0f,
                   const aVector2* center = nullptr);
// The sprite's current frame scaled into the target rectangle.
void DrawImageStretched(const aSprite* sprite, const aRect& target, uint32_t color, float angle = 0.0f,
                        const aVector2* center = nullptr);
// Unscaled copies of the image part over the target, row by row from the top left; the last column
// and row are cut to the space left. A part or target without area draws nothing.
void DrawImageTiled(const aImage* image, const aRect& source, const aRect& target, uint32_t color);
// Replaces the owned copy with a copy of the image (unless it already is that object), then sets
// rect to the source rectangle, or the whole image without one; with neither only x and y become 0.
void SetImageAndRect(const aImage* image, const aRect* source, std::unique_ptr<aImage>* ownedCopy, aRect* rect);

}  // namespace GUI
