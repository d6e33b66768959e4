#pragma once

#include "PgTestCluster.h"
#include "ScreenFixture.h"
#include "StoreBuilder.h"

#include <initializer_list>

namespace juntamesa::testing {

// One primary and standby for the test executable (whose target defines PG_TEST_CLUSTER): the
// databases its fixtures create live on it.
inline PgTestCluster &cluster()
{
    static PgTestCluster instance(QStringLiteral(PG_TEST_CLUSTER));
    return instance;
}

// A screen test on a database of the cluster, with the given tables occupied. Without the
// cluster it fails where the engines are required, and is skipped elsewhere; a subclass's
// SetUp goes on only when neither happened.
class ClusterScreenTest : public ScreenTest
{
protected:
    void setUpOnCluster(std::initializer_list<const char *> occupiedTables)
    {
        if (!cluster().error().isEmpty()) {
            if (enginesRequired())
                FAIL() << cluster().error().toStdString();
            GTEST_SKIP() << cluster().error().toStdString();
        }
        qputenv("JUNTAMESA_TEST_PG", cluster().connectionString().toUtf8());
        ScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StoreBuilder store(db());
        for (const char *table : occupiedTables)
            store.mesaOcupada(QString::fromLatin1(table));
    }
};

} // namespace juntamesa::testing
