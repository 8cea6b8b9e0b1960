#pragma once

// The name restoration room: a damaged name is written over, letter by letter, with a marker taken
// from the inventory. The marker paints into a transparent canvas the size of the background, the
// eraser clears it. When a marker stroke ends over a letter, the letter is tested: nothing painted
// may lie outside its mask (within the mask's rectangle and a border), and one painted line must run
// through its control points in order. A letter that passes shows its clean picture; with every
// letter restored the whole name shows and the tools are taken away. A hint restores one letter.
//
// Items: "LET_<n>" (the clean letter), "LET_<n>_MASK" (its shape: the opaque pixels the paint may
// cover) and "LET_<n>_PT_<j>" (control points, j from 0 while they exist; two at least) for n from 0
// to 99. Settings from "room.ini": [RestoreName] MarkerItem, EraserItem, MarkerDrawTexture,
// EraserDrawTexture, MarkerColor (hexadecimal ARGB), MarkerSaturation (5; 1 to 1000),
// ExtPixelsOnCheckMask (pixels, 1; 0 to 32), SkipAlphaInMaskCheck (alpha, 0; 0 to 255), BrokenItem,
// EntireItem; [Sounds] MarkerSound, EraserSound, SymRestoredSound, PauseToStopDrawSound (seconds, 0;
// 0 to 60). A number outside its range keeps its default (logged); MarkerColor without the key is
// FF0000FF. A section left out is logged once and plays on its defaults: without [RestoreName] the
// tools are "MARKER" and "ERASER" with the brushes "brush_marker" and "brush_eraser", the names
// "BROKEN_NAME" and "ENTIRE_NAME"; without [Sounds] the room is silent.
//
// Block after the base record: eraser mode (byte, 0 or 1), drawing colour (32 bits), the drawer's
// record (cBlockPictureRenderer), the last mouse x and y (32 bits each), the draw-sound timer.

#include <cstdint>
#include <string>
#include <vector>

#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Kit/cBlockPictureRenderer.h"
#include "geom/a_pathfind.h"

class aSound;

class CRestoreName : public CRoomBase {
public:
    // The brush and the canvas: a stamp of the brush adds paint in the drawing colour (or clears the
    // brush rectangle for the eraser); strokes follow the left mouse button.
    class CDrawer : public cBlockPictureRenderer {
    public:
        using cBlockPictureRenderer::cBlockPictureRenderer;

        void SetImage(aImage* brush) { SetBrush(brush); }
        void SetCanvasRect(const aRect& rect) { SetLayerRect(rect); }
        // The rectangle alone, the canvas kept (after a record from another canvas was loaded).
        void KeepCanvasRect(const aRect& rect) { m_layerRect = rect; }
        void ClearSelection() {
            EndStroke();
            m_pressed = false;
        }
        // Follows the left mouse button. A press that comes without a move paints nothing in its
        // frame, but the stroke then starts where the button went down: the first move stamps the
        // press point first (with twice the time, as a stroke's first stamp) and runs on from there.
        bool UpdateStroke(float dt);
        void Render(float alpha) const { Draw(alpha); }
        void Paint(int32_t x, int32_t y, float dt) override { Stamp(x, y, dt); }

        // One jittered stamp of the brush with its top left at the canvas point. The rows run down
        // while the row's first point lies on the canvas; the marker raises each pixel's alpha by
        // brush alpha x saturation x dt (up to the maximum alpha), the eraser clears it.
        void Stamp(int32_t x, int32_t y, float dt);
        // A fresh transparent canvas of the same size in the background colour, no stroke, the
        // painted amount 0, marker mode.
        void Clear();

        bool IsStroking() const { return m_strokeX != -1 || m_strokeY != -1; }
        bool IsEraser() const { return m_eraser; }
        void SetEraser(bool eraser) { m_eraser = eraser; }
        uint32_t GetColour() const { return m_colour; }
        void SetColour(uint32_t colour) { m_colour = colour; }
        aImage* GetBrush() const { return m_brush; }

    private:
        bool m_eraser = false;
        uint32_t m_colour = 0;
        // The canvas point where the button went down without a move; a frame's state only.
        bool m_pressed = false;
        int32_t m_pressX = 0;
        int32_t m_pressY = 0;
    };

    // What one letter search needs: its grid and the search bound to it, built once per test.
    struct TraceGrid {
        aPathfindMap map;
        aPathfinder finder;
        aPathfindPath path;
    };

    class CRestoreLetter {
    public:
        // False (the letter left out) without the letter item, its mask or two control points.
        bool Create(CRestoreName* room, uint32_t number);
        // Logs each control point whose rectangle leaves the mask's (the point is kept).
        void CheckPoints() const;
        void Restore();
        void ShowParts(bool visible);
        void Hide();
        // The mask item's screen rectangle: its position truncated, its rounded size.
        aRect GetMaskRect() const;
        // Nothing above the threshold on the canvas outside the mask's opaque pixels, within the
        // mask's rectangle widened by the border.
        bool IsPaintInsideMask(aImage& canvas, int32_t border, int32_t threshold) const;
        // One painted line from the first control point through every following one in order.
        bool IsTraced(aImage& canvas) const;
        // From the painted start point to the target's centre, top-left or bottom-right corner on
        // the grid of the locked area; on success the start becomes the point reached.
        bool FindPathToControlPoint(const aImage::LockInfo& area, const aRect& target, aPointL& start) const;
        // Builds the grid of the locked area (painted pixels free) and binds its search.
        static void BuildGrid(const aImage::LockInfo& area, TraceGrid& grid);
        // The same on a grid already built for the area.
        bool FindPathToControlPoint(const aImage::LockInfo& area, const aRect& target, aPointL& start,
                                    TraceGrid& grid) const;

        CSpyItem* GetLetter() const { return m_letter; }
        CSpyItem* GetMask() const { return m_mask; }
        const std::vector<CSpyItem*>& GetPoints() const { return m_points; }
        uint32_t GetNumber() const { return m_number; }

    private:
        // Logs once per letter that a test could not read its pictures.
        void LogUnreadable(const char* method, const char* what) const;

        CRestoreName* m_room = nullptr;
        CSpyItem* m_letter = nullptr;
        CSpyItem* m_mask = nullptr;
        std::vector<CSpyItem*> m_points;
        uint32_t m_number = 0;
        mutable bool m_unreadableLogged = false;
    };

    CRestoreName();
    ~CRestoreName() override;

    static const char* GetClassStaticName() { return "RestoreName"; }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    aPayloadWriter& SaveSelf(SaveLoadSystem& system, aPayloadWriter& out) override;
    const char* GetClassName() const override { return GetClassStaticName(); }
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Render() override;
    void SetCursorItem(CSpyItem* item, CSpyItem* cursorImage, std::shared_ptr<aVector2> hotspot) override;
    void Solve() override;
    void ShowHint() override;
    bool IsHintAvailable() override;
    void OnClickWithCursorItem(float dt) override;
    // The room's own sounds and the drawing sounds: when the room is left or reset.
    void StopSounds() override;
    virtual void OnNameRestored();

    // True (and the name shown whole) when every letter item is visible.
    bool CheckAllRestored();
    // The drawer's state and canvas from the block, the canvas recoloured, the tool on the cursor
    // taken up again.
    void LoadDrawer(aPayloadReader& in);

    // ---- what tests read
    const std::vector<CRestoreLetter>& GetLetters() const { return m_letters; }
    CDrawer& GetDrawer() { return m_drawer; }
    const std::string& GetMarkerName() const { return m_markerName; }
    const std::string& GetEraserName() const { return m_eraserName; }
    uint32_t GetMarkerColour() const { return m_markerColour; }
    float GetMarkerSaturation() const { return m_markerSaturation; }
    int32_t GetMaskBorder() const { return m_maskBorder; }
    int32_t GetMaskThreshold() const { return m_maskThreshold; }
    CSpyItem* GetEntireItem() const { return m_entireItem; }
    CSpyItem* GetBrokenItem() const { return m_brokenItem; }
    float GetDrawSoundTimer() const { return m_drawSoundTimer; }
    bool IsNameRestored() const { return m_entireItem != nullptr && m_entireItem->IsVisible(); }

private:
    void MousePos(int32_t& x, int32_t& y) const;
    bool MouseMoved(int32_t x, int32_t y) const { return x != m_lastMouseX || y != m_lastMouseY; }
    bool IsTool(const CSpyItem* item) const;
    // Restores the letter, plays the letter sound and checks for the whole name.
    void RestoreLetter(CRestoreLetter& letter);
    void StartDrawSound(aSound* sound, int32_t x, int32_t y);
    // The marker's and the eraser's sounds; the room's others play on.
    void StopDrawSounds();
    void Recolour();

    // ---- fields, in the order of the room's description
    std::string m_markerName;
    std::string m_eraserName;
    aImage* m_markerBrush = nullptr;
    aImage* m_eraserBrush = nullptr;
    uint32_t m_markerColour = 0xFF0000FFu;
    float m_markerSaturation = 5.0f;
    int32_t m_maskBorder = 1;
    int32_t m_maskThreshold = 0;
    std::vector<CRestoreLetter> m_letters;
    CSpyItem* m_entireItem = nullptr;
    CSpyItem* m_brokenItem = nullptr;
    aSound* m_markerSound = nullptr;
    aSound* m_eraserSound = nullptr;
    float m_drawSoundPause = 0.0f;
    aSound* m_letterSound = nullptr;
    CDrawer m_drawer;
    int32_t m_lastMouseX = 0;
    int32_t m_lastMouseY = 0;
    float m_drawSoundTimer = 0.0f;
    // Whether the letters' points were held to their masks (at the first Reset after loading).
    bool m_pointsChecked = false;
};
