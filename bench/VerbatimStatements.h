#pragma once

namespace juntamesa {
class TrdmJuntarMesa;
}

namespace juntamesa::bench {

// A data module with the statements as first worded, before our fixes: the matching query tests
// the table list by plain substring and does not re-check membership at write time; the seat
// positions and the advance payment take closed sales too. Its after-connect handler sets them,
// so the screen can connect it itself.
TrdmJuntarMesa *newVerbatimModule();

} // namespace juntamesa::bench
