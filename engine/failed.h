#pragma once

#include <string>

namespace folivane::engine {

// A request the worker cannot carry out, with the sentence the user sees.
struct Failed {
    std::string description;
    bool retire = false; // this process should not serve another document
};

[[noreturn]] inline void Fail(std::string description) { throw Failed{std::move(description)}; }

} // namespace folivane::engine
