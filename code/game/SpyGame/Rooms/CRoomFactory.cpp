/*
 * Maps the class name a room definition gives to a function that builds a room of that class. One
 * fixed table pairs each name with a creator made from make<Room> and with that class's
 * GetClassStaticName. GetRoomClassTable hands out the whole table in its listed order, and
 * FindRoomClass picks one row by name, whose create then builds the room.
 */
#include "Rooms/CRoomFactory.h"

#include <array>

#include "Rooms/Common/CGlobalMap.h"
#include "Rooms/Common/CInvCards.h"
#include "Rooms/Common/CInvDockets.h"
#include "Rooms/Base/CRoomBase.h"
#include "Rooms/Puzzles/BowlOfBatter.h"
#include "Rooms/Puzzles/ClimbIvyWall.h"
#include "Rooms/Puzzles/CoffeeStain.h"
#include "Rooms/Puzzles/CoffeeStainTable.h"
#include "Rooms/Puzzles/LetterBoxSlider.h"
#include "Rooms/Puzzles/LaundrySortPuzzle.h"
#include "Rooms/Puzzles/FixingIntercom.h"
#include "Rooms/Puzzles/cAtticPuzzle.h"
#include "Rooms/Puzzles/FlowerNameMatch.h"
#include "Rooms/Puzzles/Decipher.h"
#include "Rooms/Puzzles/LockerNumber.h"
#include "Rooms/Puzzles/MakeCaseSheriff.h"
#include "Rooms/Puzzles/MakeCaseTarrow.h"
#include "Rooms/Puzzles/SelectNames.h"
#include "Rooms/Puzzles/SecretDrawer.h"
#include "Rooms/Puzzles/VideoPuzzle.h"
#include "Rooms/Puzzles/DormHallway.h"
#include "Rooms/Puzzles/TheQuestionsGame.h"
#include "Rooms/Generic/cCoffeRoom.h"
#include "Rooms/Generic/cHintReplacerRoom.h"
#include "Rooms/Generic/cPutItemsRoom.h"
#include "Rooms/Generic/cRoomClickCounter.h"
#include "Rooms/Generic/cUtilityAlarm.h"
#include "Rooms/Puzzles/MorseCode.h"
#include "Rooms/Puzzles/MorseQuestionAnagram.h"
#include "Rooms/Puzzles/HonorsBoard.h"
#include "Rooms/Puzzles/IvyWall.h"
#include "Rooms/Puzzles/SortBalls.h"
#include "Rooms/Puzzles/UnlockingTrunk.h"
#include "Rooms/Puzzles/BlueBombardier.h"
#include "Rooms/Puzzles/ShredderSwap.h"
#include "Rooms/Puzzles/PickingLock.h"
#include "Rooms/Puzzles/PresidioBarrack4.h"
#include "Rooms/Puzzles/PresidioBarrack4_Bunks.h"
#include "Rooms/Puzzles/SpiderSpray.h"
#include "Rooms/Puzzles/CommanderOffice.h"
#include "Rooms/Puzzles/Microfiche.h"
#include "Rooms/Puzzles/JigsawBluePaper.h"
#include "Rooms/Puzzles/BloodTyping.h"
#include "Rooms/Puzzles/RestoreName.h"
#include "Rooms/Puzzles/Dryer.h"

namespace {

// One instance of this template exists for each listed class, and a row's create points to it. The
// class must be default-constructible and derive from CRoomBase, or the table line naming it does
// not compile.
template <class Room>
std::unique_ptr<CRoomBase> make() {
    return std::make_unique<Room>();
}

// The lookup name is chosen per row and need not match the class: the row "EvidenceBox" builds a
// CInvDockets, while staticName still gives that class's own name.
template <class Room>
constexpr RoomClassRow built(const char* name) {
    return RoomClassRow{name, &make<Room>, &Room::GetClassStaticName};
}

// The declared size must equal the number of rows. One more row does not compile; one fewer leaves
// a trailing value-initialized row with a null name and null functions, which FindRoomClass would
// then compare against. Every row here is made with built, so none has a null create.
const std::array<RoomClassRow, 45> kRoomClasses = {
    built<CRoomBase>("RoomBase"),
    built<CGlobalMap>("GlobalMap"),
    built<CInvDockets>("EvidenceBox"),
    built<CInvCards>("InvCards"),
    built<CIvyWall>("IvyWall"),
    built<CBlueBombardier>("BlueBombardier"),
    built<CLockerNumber>("LockerNumber"),
    built<cPutItemsRoom>("PutItemsRoom"),
    built<cRoomClickCounter>("RoomClickCounter"),
    built<CRestoreName>("RestoreName"),
    built<CCommanderOffice>("CommanderOffice"),
    built<CPresidioBarrack4>("PresidioBarrack4"),
    built<CPresidioBarrack4_Bunks>("PresidioBarrack4_Bunks"),
    built<CBloodTyping>("BloodTyping"),
    built<CTheQuestionsGame>("TheQuestionsGame"),
    built<CVideoPuzzle>("VideoPuzzle"),
    built<CClimbIvyWall>("ClimbIvyWall"),
    built<SortBalls>("SortBalls"),
    built<SpiderSpray>("SpiderSpray"),
    built<FlowerNameMatch>("FlowerNameMatch"),
    built<Microfiche>("Microfiche"),
    built<ShredderSwap>("ShredderSwap"),
    built<JigsawBluePaper>("JigsawBluePaper"),
    built<CoffeeStain>("CoffeeStain"),
    built<CoffeeStainTable>("CoffeeStainTable"),
    built<LetterBoxSlider>("LetterBoxSlider"),
    built<MorseQuestionAnagram>("MorseQuestionAnagram"),
    built<CLaundrySortPuzzle>("LaundrySortPuzzle"),
    built<CFixingIntercom>("FixingIntercom"),
    built<MorseCode>("MorseCode"),
    built<CMakeCaseSheriff>("MakeCaseSheriff"),
    built<CMakeCaseTarrow>("MakeCaseTarrow"),
    built<CDormHallway>("DormHallway"),
    built<cAtticPuzzle>("AtticPuzzle"),
    built<Decipher>("Decipher"),
    built<SecretDrawer>("SecretDrawer"),
    built<CHonorsBoard>("HonorsBoard"),
    built<CBowlOfBatter>("BowlOfBatter"),
    built<CSelectNames>("SelectNames"),
    built<CDryer>("Dryer"),
    built<cUtilityAlarm>("UtilityAlarm"),
    built<cCoffeRoom>("CoffeRoom"),
    built<cHintReplacerRoom>("HintReplacerRoom"),
    built<CUnlockingTrunk>("UnlockingTrunk"),
    built<CPickingLock>("PickingLock"),
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and nothing is copied.
std::span<const RoomClassRow> GetRoomClassTable() { return kRoomClasses; }

// Scans the table in order with an exact, case-sensitive comparison, so with a duplicated name the
// earlier row wins. The pointer is into the static table and is never freed; an unknown name, or
// an empty one (no row has one), gives null.
const RoomClassRow* FindRoomClass(std::string_view name) {
    for (const RoomClassRow& row : kRoomClasses) {
        if (name == row.name) return &row;
    }
    return nullptr;
}
