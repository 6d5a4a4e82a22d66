// Keeps the core library non-empty while subsystems are being added.
namespace vantrel {
const char* buildName() { return "Vantrel"; }
}
