#pragma once

namespace folivane {

// The main window's pointer setting. The hourglass doubles as the window's busy state.
enum class PointerCode { Default = 0, Hourglass = 11, Custom = 99 };

class WindowPointer {
public:
    virtual ~WindowPointer() = default;
    virtual PointerCode pointer() const = 0;
    virtual void setPointer(PointerCode code) = 0;
    bool isBusy() const { return pointer() == PointerCode::Hourglass; }
};

} // namespace folivane
