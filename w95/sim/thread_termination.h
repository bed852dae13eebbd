// The unwinding of a thread whose process ended. Simulation-only.
#pragma once

namespace w95::sim {

// Thrown from the wait of a thread whose process ended under it, to unwind its stack; caught where the
// thread started. Code that catches everything should let it pass (rethrow it).
struct ThreadTermination {};

} // namespace w95::sim
