#pragma once

#include <QString>

// Statements the undo shares with its preview.
namespace juntamesa::undo {

extern const QString adqDesfazJuncao; // getDesfazJuncao.cpp

} // namespace juntamesa::undo
