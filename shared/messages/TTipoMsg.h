#pragma once

namespace juntamesa {

// The kinds of message the screen shows.
enum TTipoMsg : int {
    tmInformacao = 0, // information, acknowledged with OK
    tmPergunta = 1, // yes/no question
    tmBloqueio = 3, // blocked operation or error
};

} // namespace juntamesa
