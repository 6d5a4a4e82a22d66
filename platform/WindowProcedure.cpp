/*
 * Maps each window message to the window procedure's response, without any window-system call.
 */
#include "platform/WindowProcedure.h"

namespace vantrel {

WindowResponse respondToWindowMessage(WindowMessage message, int key) {
    switch (message) {
        case WindowMessage::Destroy: return WindowResponse::ExitAtOnce;
        case WindowMessage::KeyDown: return key == KeyEscape ? WindowResponse::PostQuit : WindowResponse::Swallow;
        case WindowMessage::Interrupt: return WindowResponse::PostQuit;
        // Other leaves the switch and gets the default handling below it.
        case WindowMessage::Other: break;
    }
    return WindowResponse::Default;
}

}  // namespace vantrel
