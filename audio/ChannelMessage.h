#pragma once

namespace vantrel {

// One message of the score as the strips receive it.
struct ChannelMessage {
    int channel = 0;
    int status = 0;  // NoteOnStatus, NoteOffStatus, ControllerStatus, PitchBendStatus
    int data1 = 0;
    int data2 = 0;
};

constexpr int NoteOffStatus = 0x80;
constexpr int NoteOnStatus = 0x90;      // velocity 0 releases the note
constexpr int ControllerStatus = 0xB0;  // data1 controller, data2 value
constexpr int PitchBendStatus = 0xE0;   // data1 low 7 bits, data2 the bits above

}  // namespace vantrel
