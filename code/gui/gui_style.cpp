/*
 * Turns a style's script properties into a nine-part frame and draws it. Free helpers here draw an
 * image part stretched, a sprite frame stretched, or an image part tiled. MakeFromScript must run
 * once the properties are filled; EndFillProperties calls it. It finds the image through the
 * server and settles the edge and fill types first, because they decide which part rectangles are
 * read. It then cuts the parts by hand or with an automatic 3 x 3 slice. Draw uses the image,
 * types and parts with the helpers, painting the interior, then the edges, then the corners.
 */
#include "gui_style.h"

#include "gfx/a_image.h"
#include "gfx/a_sprite.h"
#include "gui_server.h"
#include "util/a_log.h"
#include "util/a_string_less.h"


namespace GUI {

namespace {

// "none", "stretch", "tile" (case ignored); 0 for any other word.
int32_t fillWord(const std::string& value) {
    // Any other word, the empty one included, gives 0, so callers can log it and keep their
    // current type.
    if (a_equalsNoCase(value, "none")) return FILL_NONE;
    if (a_equalsNoCase(value, "stretch")) return FILL_STRETCH;
    if (a_equalsNoCase(value, "tile")) return FILL_TILE;
    return 0;
}

// The draw helpers use this to skip a part or target that would divide by zero or never advance a
// loop.
bool hasArea(const aRect& r) {
    return r.width != 0 && r.height != 0;
}

// The casts narrow to aRect's signed 16-bit position and unsigned 16-bit size.
aRect makeRect(int x, int y, int width, int height) {
    aRect r;
    r.Set(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(width),
          static_cast<uint16_t>(height));
    return r;
}

}  // namespace

Style::Style() {
    namespace P = PropertyName;
    // Each script property is registered with its holder; MakeFromScript reads them once filling
    // ends.
    AddProperty(P::Image, &m_pImage);
    AddProperty(P::AutoSlice, &m_pAutoSlice);
    AddProperty(P::EdgeGlobal, &m_pEdgeGlobal);
    AddProperty(P::FillType, &m_pFillType);
    AddProperty(P::TopLeft, &m_pTopLeft);
    AddProperty(P::TopRight, &m_pTopRight);
    AddProperty(P::BottomLeft, &m_pBottomLeft);
    AddProperty(P::BottomRight, &m_pBottomRight);
    AddProperty(P::Left, &m_pLeft);
    AddProperty(P::Top, &m_pTop);
    AddProperty(P::Right, &m_pRight);
    AddProperty(P::Bottom, &m_pBottom);
    AddProperty(P::Interior, &m_pInterior);
    AddProperty(P::EdgeLeft, &m_pEdgeLeft);
    AddProperty(P::EdgeTop, &m_pEdgeTop);
    AddProperty(P::EdgeRight, &m_pEdgeRight);
    AddProperty(P::EdgeBottom, &m_pEdgeBottom);
}

Style::~Style() = default;

void Style::MakeFromScript() {
    // The property set finishes its own filling before any value below is read.
    PropertySet::EndFillProperties();
    Server* server = Server::getSingletonPtr();
    // Without a server the image stays null, and Draw then does nothing.
    m_image = server != nullptr ? server->GetImage(m_pImage.value) : nullptr;

    // A global edge type overrides the four separate ones. An invalid word is logged and leaves
    // all four as they were.
    if (m_pEdgeGlobal.set) {
        const int32_t type = fillWord(m_pEdgeGlobal.value);
        if (type == 0) {
            log_printf("Style::MakeFromScript - invalid EdgeType = '%s'", m_pEdgeGlobal.value.c_str());
        } else {
            for (int32_t& t : m_edgeTypes) t = type;
        }
    } else {
        // These are in Edge order (left, top, right, bottom), so i indexes m_edgeTypes directly.
        const PropertyValue* edges[4] = {&m_pEdgeLeft, &m_pEdgeTop, &m_pEdgeRight, &m_pEdgeBottom};
        for (int i = 0; i < 4; ++i) {
            const int32_t type = fillWord(edges[i]->value);
            if (type == 0) {
                log_printf("Style::MakeFromScript - invalid %s = '%s'", "NAME", edges[i]->value.c_str());
            } else {
                m_edgeTypes[i] = type;
            }
        }
    }
    // An invalid or empty fill word is logged and keeps the previous fill type, which is FILL_NONE
    // by default.
    const int32_t fill = fillWord(m_pFillType.value);
    if (fill == 0) {
        log_printf("Style::MakeFromScript - invalid FillType = '%s'", m_pFillType.value.c_str());
    } else {
        m_fillType = fill;
    }

    // Without auto slicing the corners are always read. An edge or the interior is read only when
    // it will be drawn; skipped parts keep what they held.
    if (!m_pAutoSlice.set) {
        m_pTopLeft.AsRect(m_parts[TOP_LEFT]);
        m_pTopRight.AsRect(m_parts[TOP_RIGHT]);
        m_pBottomLeft.AsRect(m_parts[BOTTOM_LEFT]);
        m_pBottomRight.AsRect(m_parts[BOTTOM_RIGHT]);
        if (m_edgeTypes[EDGE_LEFT] != FILL_NONE) m_pLeft.AsRect(m_parts[LEFT]);
        if (m_edgeTypes[EDGE_TOP] != FILL_NONE) m_pTop.AsRect(m_parts[TOP]);
        if (m_edgeTypes[EDGE_RIGHT] != FILL_NONE) m_pRight.AsRect(m_parts[RIGHT]);
        if (m_edgeTypes[EDGE_BOTTOM] != FILL_NONE) m_pBottom.AsRect(m_parts[BOTTOM]);
        if (m_fillType != FILL_NONE) m_pInterior.AsRect(m_parts[INTERIOR]);
        return;
    }
    aRect slice;
    // "all" slices the whole image. With no image the slice stays as aRect default-constructs it.
    if (a_equalsNoCase(m_pAutoSlice.value, "all")) {
        if (m_image != nullptr) slice = makeRect(0, 0, m_image->GetWidth(), m_image->GetHeight());
    } else {
        m_pAutoSlice.AsRect(slice);
    }
    // The cells are integer thirds. A 32 x 24 slice gives 10 x 8 cells, and its last 2 columns go
    // unused.
    const int cw = slice.width / 3, ch = slice.height / 3;
    // The 3 x 3 grid from the slice's top left, row by row.
    const Part grid[9] = {TOP_LEFT, TOP, TOP_RIGHT, LEFT, INTERIOR, RIGHT, BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT};
    // i % 3 is the column and i / 3 the row. For example, i = 5 (RIGHT) in a slice at (0, 0) with
    // 10 x 8 cells lands at (20, 8).
    for (int i = 0; i < 9; ++i) {
        m_parts[grid[i]] = makeRect(slice.x + (i % 3) * cw, slice.y + (i / 3) * ch, cw, ch);
    }
}

int Style::GetMinWidth() const {
    // This is the wider corner pair. Corners of 8 + 8 above and 12 + 10 below give 22.
    return std::max(m_parts[TOP_LEFT].width + m_parts[TOP_RIGHT].width,
                    m_parts[BOTTOM_LEFT].width + m_parts[BOTTOM_RIGHT].width);
}

int Style::GetMinHeight() const {
    // This is the taller corner pair: left corners of 6 + 6 and right corners of 10 + 4 give 14.
    return std::max(m_parts[TOP_LEFT].height + m_parts[BOTTOM_LEFT].height,
                    m_parts[TOP_RIGHT].height + m_parts[BOTTOM_RIGHT].height);
}

void Style::Draw(int x, int y, int w, int h, uint32_t color) const {
    // The colour is ARGB; an alpha byte of 0 would show nothing.
    if (m_image == nullptr || (color >> 24) == 0) return;
    const aRect& tl = m_parts[TOP_LEFT];
    const aRect& tr = m_parts[TOP_RIGHT];
    const aRect& bl = m_parts[BOTTOM_LEFT];
    const aRect& br = m_parts[BOTTOM_RIGHT];
    const aRect& left = m_parts[LEFT];
    const aRect& top = m_parts[TOP];
    const aRect& right = m_parts[RIGHT];
    const aRect& bottom = m_parts[BOTTOM];

    // 1. Interior.
    const int iw = w - left.width - right.width, ih = h - top.height - bottom.height;
    // The interior leaves room for the left and right edge widths and the top and bottom edge
    // heights. With w = 100 and side edges of 8 each, iw = 84. A non-positive size skips it.
    if (m_fillType != FILL_NONE && iw > 0 && ih > 0) {
        const aRect target = makeRect(x + left.width, y + top.height, iw, ih);
        if (m_fillType == FILL_STRETCH) {
            DrawImageRect(m_image, m_parts[INTERIOR], target, color);
        } else {
            DrawImageTiled(m_image, m_parts[INTERIOR], target, color);
        }
    }
    auto edge = [&](int32_t type, const aRect& part, const aRect& target) {
        // Any type other than FILL_STRETCH is tiled.
        if (type == FILL_STRETCH) {
            DrawImageRect(m_image, part, target, color);
        } else {
            DrawImageTiled(m_image, part, target, color);
        }
    };
    // 2, 3. Top and bottom edges between their corners.
    if (m_edgeTypes[EDGE_TOP] != FILL_NONE) {
        // Horizontal edges run between the corners, so their span uses the corner widths, not the
        // side edge widths.
        const int span = w - tl.width - tr.width;
        if (span > 0) edge(m_edgeTypes[EDGE_TOP], top, makeRect(x + tl.width, y, span, top.height));
    }
    if (m_edgeTypes[EDGE_BOTTOM] != FILL_NONE) {
        const int span = w - bl.width - br.width;
        if (span > 0) edge(m_edgeTypes[EDGE_BOTTOM], bottom, makeRect(x + bl.width, y + h - bottom.height, span, bottom.height));
    }
    // 4, 5. Left and right edges.
    if (m_edgeTypes[EDGE_LEFT] != FILL_NONE) {
        // Vertical edges span between the top and bottom corner heights of their own side.
        const int span = h - tl.height - bl.height;
        if (span > 0) edge(m_edgeTypes[EDGE_LEFT], left, makeRect(x, y + tl.height, left.width, span));
    }
    if (m_edgeTypes[EDGE_RIGHT] != FILL_NONE) {
        const int span = h - tr.height - br.height;
        if (span > 0) edge(m_edgeTypes[EDGE_RIGHT], right, makeRect(x + w - right.width, y + tr.height, right.width, span));
    }
    // 6. Corners, unscaled.
    auto corner = [&](const aRect& part, int cx, int cy) {
        // Corners are drawn last and unscaled, so they cover the ends of the edges and the
        // interior.
        if (hasArea(part)) m_image->DrawRectAt(static_cast<int16_t>(cx), static_cast<int16_t>(cy), part, color);
    };
    corner(tl, x, y);
    corner(tr, x + w - tr.width, y);
    corner(bl, x, y + h - bl.height);
    corner(br, x + w - br.width, y + h - br.height);
}

// ---- draw helpers ----

void DrawImageRect(const aImage* image, const aRect& source, const aRect& target, uint32_t color, float angle,
                   const aVector2* center) {
    // An empty source or target returns before the scale divides by its size.
    if (image == nullptr || (color >> 24) == 0 || !hasArea(source) || !hasArea(target)) return;
    // For example, a 10 x 10 source into a 40 x 20 target gives scale (4, 2).
    const aVector2 scale{static_cast<float>(target.width) / static_cast<float>(source.width),
                         static_cast<float>(target.height) / static_cast<float>(source.height)};
    image->DrawRectAt(target.x, target.y, source, color, &scale, angle, center);
}

void DrawImageStretched(const aSprite* sprite, const aRect& target, uint32_t color, float angle,
                        const aVector2* center) {
    if (sprite == nullptr || (color >> 24) == 0 || !hasArea(target)) return;
    const int fw = sprite->getFrameWidth(), fh = sprite->getFrameHeight();
    // A sprite with no frame size would divide by zero.
    if (fw <= 0 || fh <= 0) return;
    const aVector2 scale{static_cast<float>(target.width) / static_cast<float>(fw),
                         static_cast<float>(target.height) / static_cast<float>(fh)};
    sprite->draw(aVector2{static_cast<float>(target.x), static_cast<float>(target.y)}, color, &scale, angle, center);
}

void DrawImageTiled(const aImage* image, const aRect& source, const aRect& target, uint32_t color) {
    // A part or target without area would never advance the loops.
    if (image == nullptr || (color >> 24) == 0 || !hasArea(source) || !hasArea(target)) return;
    // With a 16-wide part and a 40-wide target, columns start at 0, 16 and 32 and are 16, 16 and 8
    // wide. Rows follow the same way.
    for (int ty = 0; ty < target.height; ty += source.height) {
        const int th = std::min<int>(source.height, target.height - ty);
        for (int tx = 0; tx < target.width; tx += source.width) {
            const int tw = std::min<int>(source.width, target.width - tx);
            // A cut tile keeps the part's top-left corner, so only its right and bottom are
            // trimmed.
            const aRect part = makeRect(source.x, source.y, tw, th);
            image->DrawRectAt(static_cast<int16_t>(target.x + tx), static_cast<int16_t>(target.y + ty), part, color);
        }
    }
}

void SetImageAndRect(const aImage* image, const aRect* source, std::unique_ptr<aImage>* ownedCopy, aRect* rect) {
    if (ownedCopy == nullptr || rect == nullptr) return;
    // Comparing pointers keeps the held copy when it is the very object passed. A null image
    // clears the copy.
    if (ownedCopy->get() != image) {
        *ownedCopy = image != nullptr ? std::make_unique<aImage>(*image) : nullptr;
    }
    if (source != nullptr) {
        *rect = *source;
    } else if (image != nullptr) {
        *rect = makeRect(0, 0, image->GetWidth(), image->GetHeight());
    } else {
        rect->x = 0;
        rect->y = 0;
    }
}

}  // namespace GUI
