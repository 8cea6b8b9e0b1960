// Drawing the investigation: the room stack, the GUI and what the state puts on top.

#include "CInvestigation.h"

void CInvestigation::Render() {}

void CInvestigation::RenderRoomStack() {}

void CInvestigation::RenderFlashMovie() {}

void CInvestigation::RenderRoomBlink() {}
