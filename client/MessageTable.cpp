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
        // The renumbering wrote nothing; the next opening of the screen finishes it.
        QStringLiteral("LUGAR_N_GRAV|Os lugares das mesas agrupadas não foram renumerados: %s "
                       "A renumeração será refeita na próxima abertura desta tela."),
        // Under the confirmation's question: what the grouping will write.
        QStringLiteral("PREV_MESAS|Mesas: %s"),
        QStringLiteral("PREV_LUGARES|Lugares (mesa: antes → depois):"),
        QStringLiteral("PREV_SEM_LUGAR|Nenhum lugar será alterado."),
        // The line under the title of a screen opened on an existing group.
        QStringLiteral("AGR_N_EXISTE|O agrupamento %1 não existe nesta loja."),
        QStringLiteral("AGR_CONTA_SOL|A conta do agrupamento %1 já foi solicitada (mesa %2)."),
        QStringLiteral("AGR_MESAS|No agrupamento: %1"),
        // The line under the title while the cashier types a table's number.
        QStringLiteral("MESA_DIGITADA|Mesa: %s_"),
        QStringLiteral("MESA_N_DISP|Nenhuma mesa disponível com o número %s."),
        // The undo screen and its audit-log entry.
        QStringLiteral("DESFAZ|Desfazer Agrupamento %s"),
        QStringLiteral("DESFAZ_CONF|Enter desfaz o agrupamento; R retira a mesa; Esc sai."),
        QStringLiteral("RETIRA_PREV|R retira a mesa %s:"),
        QStringLiteral("RETIRA_OK|Mesa %s retirada do agrupamento."),
        QStringLiteral("Mot_Ret_Mes1|Retirada de mesa do agrupamento."),
        QStringLiteral("Mot_Ret_Mes|Mesa %m retirada do agrupamento nº %g"),
        QStringLiteral("DESFAZ_OK|Agrupamento desfeito com sucesso."),
        QStringLiteral("DESFAZ_MANTIDO|Estes itens mudaram de lugar depois do agrupamento e "
                       "ficaram no lugar atual:"),
        QStringLiteral("Mot_Des_Mes1|Desfazimento de agrupamento de mesa."),
        QStringLiteral("Mot_Des_Mes|Agrupamento desfeito nº"),
        QStringLiteral("Mot_Des_Lib|mesas liberadas:"),
    };
}

} // namespace juntamesa
