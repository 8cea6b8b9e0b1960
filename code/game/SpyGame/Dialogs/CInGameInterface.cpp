#include "CInGameInterface.h"

void CInGameInterface::ShowMessage(const std::string& textId, const std::string& group, bool autoClose) {
    message.ShowTextTimed(textId, group, autoClose ? kMessageAutoClose : 0.0f);
}
