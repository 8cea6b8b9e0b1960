#pragma once

// The ivy wall: leaves cover the wall and only the pipe from the inventory clears them. A leaf
// refuses clicks by hand; with the pipe on the cursor a click on a leaf (an enabled item of the
// "LEAFS" hidden-object group) picks it with a spit. When "LEAFS_ALL" shows (the items' scripts show
// it once the leaves are gone) the pipe is taken and "PUZZLE_COMPLITE" shows.
//
// room_ext.ini [PIPE] PipeName = the pipe's item key ("room:item", or an item of this room); a key
// that names no item is logged ("IvyWall. Room '<name>', key 'PipeName' = '<value>' kept its default
// (any item held)") and any item held then clears the leaves. Without the section (or the key, said
// with the key) the room plays on
// PipeName = "PuzzleGallery:PIPE" (so, in data without that item, on any item held). Sound:
// "ivy_spit". The room saves nothing of its own (a record that goes on past the base part is refused
// for the wall alone): after a load the frame's check completes the wall again while "LEAFS_ALL"
// shows.

#include <cstdint>
#include <string>

#include "Rooms/Base/CRoomBase.h"

class CIvyWall : public CRoomBase {
public:
    CIvyWall();

    static const char* GetClassStaticName() { return "IvyWall"; }
    const char* GetClassName() const override { return GetClassStaticName(); }

    aPayloadReader& LoadSelf(SaveLoadSystem& system, aPayloadReader& in) override;
    void AfterLoadInit(CInvDockets* evidenceBox, CInvCards* invCards) override;
    void Reset() override;
    int32_t FrameMove(float dt, bool frozen) override;
    void Solve() override;
    void OnClickWithCursorItem(float dt) override;
    void OnClick(float dt) override;

    // What the tests read.
    const std::string& GetPipeKey() const { return m_pipeKey; }
    bool IsComplete() const { return m_complete; }

private:
    // The pipe's key as an item key; an item name alone names an item of this room.
    CItemKey PipeKey() const;
    // Whether the name ("room:item", or an item of this room) is an item of the investigation; an item
    // of a room the rooms manager does not hold cannot be told and is taken.
    bool PipeExists(const std::string& name) const;
    // The item on the cursor clears leaves.
    bool IsPipe(const CSpyItem& item) const;
    void ShowComplete();

    std::string m_pipeKey;
    bool m_anyPipe = false;  // the key named no item: any item held is the pipe
    bool m_complete = false;
    aSound* m_spitSound = nullptr;
    // Looked up once after loading; a missing one is logged then.
    CSpyItem* m_leafsAll = nullptr;   // "LEAFS_ALL": without it the wall completes only by Solve
    CSpyItem* m_completeItem = nullptr;  // "PUZZLE_COMPLITE"
};
