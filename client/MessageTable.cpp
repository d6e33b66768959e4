#include "client/MessageTable.h"

namespace juntamesa {

QStringList msgPadraoLines()
{
    return {
        QStringLiteral("CONF|Confirma o agrupamento das mesas?"),
        QStringLiteral("OPEINV|Operação bloqueada. Mesas a serem agrupadas devem ser informadas."),
        QStringLiteral("TRANSOK|Agrupamento realizado com sucesso."),
        QStringLiteral("Conta_solicitada|Operação bloqueada. A conta do agrupamento já foi "
                       "solicitada."),
        QStringLiteral("OPE_N_MES|Operação bloqueada. Não há mesas ocupadas."),
        QStringLiteral("Mot_Agr_Mes1|Agrupamento de mesa."),
        QStringLiteral("Mot_Agr_Mes|Mesas agrupadas:"),
        QStringLiteral("Mot_Agr_Adi|foram adicionadas as mesas nº"),
        QStringLiteral("Mot_Agrup|No agrupamento nº"),
        QStringLiteral("ADICMESA|Adicionar Mesa ao Agrupamento %s"),
        QStringLiteral("AGRUPAMENTO|Incluir Agrupamento"),
        QStringLiteral("MESA_ADT|Operação bloqueada. A mesa informada já possui adiantamento de "
                       "conta."),
        // Details put after the texts above: the table refused, the group written, the tables a
        // new group needs.
        QStringLiteral("MESA_ADT_NR|Mesa %s."),
        QStringLiteral("TRANSOK_NR|Agrupamento nº %s."),
        QStringLiteral("OPEINV_UMA|Um novo agrupamento precisa de pelo menos duas mesas."),
        // Shown when the store has no group after a grouping was written.
        QStringLiteral("N_AGRUPAMENTO|Nenhum agrupamento de mesas foi encontrado para esta "
                       "loja."),
        // Shown after the seat renumbering when some seats could not be rewritten.
        QStringLiteral("LUGAR_N_ATU1|Atenção: 1 item das mesas agrupadas ficou com o lugar "
                       "anterior, pois não foi possível atualizá-lo."),
        QStringLiteral("LUGAR_N_ATU|Atenção: %s itens das mesas agrupadas ficaram com o lugar "
                       "anterior, pois não foi possível atualizá-los."),
    };
}

} // namespace juntamesa
