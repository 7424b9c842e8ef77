#pragma once

namespace run {

inline constexpr int kAbortedStatus = 1;
inline constexpr int kNotAMessageStatus = 2;

// The whole run, from the command line taken by dos::TakeCommandLine to the
// exit status; never returns.
[[noreturn]] void RunProgram();

}  // namespace run
