#pragma once

#include "BenchData.h"

namespace juntamesa::bench {

// Registers every operation of one engine, named ENGINE/OPERATION/VARIANT, the variant being
// floor, ours or verbatim; every time is measured by hand, per iteration.
void registerOperations(const BenchDatabases &databases);
// True once any benchmark stopped with an error, so that a run that breaks does not pass.
bool anyOperationFailed();

} // namespace juntamesa::bench
