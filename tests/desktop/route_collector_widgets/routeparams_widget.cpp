#include "route_collector_widgets/InstrumentRefValuesDlg.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(RouteParams, ModesInAndOut)
{
    struct Case
    {
        int expire, reference;
        bool expiredOnly, shown;
        int outExpire, outReference;
    };
    const Case cases[] = {
        {1, 2, false, true, 1, 2},
        {2, 1, true, true, 2, 1},
        {2, 3, true, true, 2, 1}, // the reference radio is never preselected
        {1, 0, false, false, 1, 1}, // hidden group stores 1
    };
    for (const Case& c : cases) {
        const RouteParamsChoice choice = RouteParamsChoice::FromModes(c.expire, c.reference);
        EXPECT_EQ(choice.expiredOnly, c.expiredOnly);
        EXPECT_EQ(choice.referenceShown, c.shown);
        EXPECT_EQ(choice.ExpireMode(), c.outExpire);
        EXPECT_EQ(choice.ReferenceMode(), c.outReference);
        CInstrumentRefValuesDlg dlg(c.expire, c.reference);
        EXPECT_EQ(dlg.Choice().ExpireMode(), c.outExpire);
        EXPECT_EQ(dlg.Choice().ReferenceMode(), c.outReference);
    }
    RouteParamsChoice value = RouteParamsChoice::FromModes(1, 2);
    value.reference = 3;
    EXPECT_EQ(value.ReferenceMode(), 3);
}

TEST(RouteParams, RendersWithAndWithoutReferenceGroup)
{
    for (int reference : {2, 0}) {
        CInstrumentRefValuesDlg dlg(2, reference);
        dlg.adjustSize();
        dlg.show();
        const QImage image = dlg.grab().toImage();
        ASSERT_FALSE(image.isNull());
        image.save(QStringLiteral("/tmp/route_params_%1.png").arg(reference));
    }
}
