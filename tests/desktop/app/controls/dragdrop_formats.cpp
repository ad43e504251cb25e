/*
 * Checks the parts of a drag that need no window. Format names become numeric ids and MIME types,
 * payload structs become fixed byte layouts, handles stand for typed pointers, and a target
 * filters incoming data before its own handlers run. The registry is reached through static
 * functions, so the tests that need ids share a fixture that registers the formats first and then
 * look ids up by name. The payload, handle and cursor tests need no such setup.
 */
#include "app/controls/DragFormats.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Registers once for the whole suite, because registering a known name again is refused. A test
// that looks up ids without this set-up could get 0, the id of an unknown name.
struct Registered : ::testing::Test
{
    static void SetUpTestSuite() { DragFormatRegistry::RegisterDragFormats(); }
    static std::uint16_t Id(const char* name) { return DragFormatRegistry::GetClipboardFormatId(name); }
};

// Records what reaches it; answers with a fixed effect.
struct Target : IDragTarget
{
    // DragOver returns this, so the value that comes back from ReceiveMove can be traced to the
    // handler.
    int answer = kDropEffectCopy;
    QStringList calls;
    std::uint16_t format = 0;
    QByteArray bytes;
    int DragOver(std::uint16_t f, const QByteArray& b, int keys, const QPoint& p) override
    {
        // The log holds the order of calls and their numbers; format and bytes keep just the
        // latest values, enough to compare after a move or a drop.
        calls << QString("over %1").arg(keys);
        format = f;
        bytes = b;
        return answer;
    }
    int Drop(std::uint16_t f, const QByteArray& b, int effect, const QPoint& p) override
    {
        calls << QString("drop %1").arg(effect);
        format = f;
        bytes = b;
        // Not 0, so that a delivered drop differs from the 0 that ReceiveDrop gives for refused
        // data.
        return 1;
    }
};

} // namespace

TEST_F(Registered, FormatsRegisterOnceWithTheirOwnTypes)
{
    const std::uint16_t tree = Id(kDragFormatTreeLB);
    ASSERT_NE(tree, 0);
    // Refusing the repeated name must not disturb the first entry: the id looked up next is still
    // the old one.
    EXPECT_FALSE(DragFormatRegistry::RegisterDragFormat(kDragFormatTreeLB));
    EXPECT_EQ(Id(kDragFormatTreeLB), tree);
    // In their order, each with its own MIME type.
    const std::uint16_t ids[] = {tree, Id(kDragFormatRoute), Id(kDragFormatZR8Tree), Id(kDragFormatK8100Tree),
                                 Id(kDragFormatInstrProj)};
    QStringList types;
    // Ids run on without gaps in this order, so each is its predecessor plus 1. The first has no
    // predecessor to compare with.
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            EXPECT_EQ(ids[i], ids[i - 1] + 1);
        }
        types << DragFormatRegistry::MimeType(ids[i]);
    }
    // Five entries remain only if no two formats share a MIME type.
    types.removeDuplicates();
    EXPECT_EQ(types.size(), 5);
    // 0 means "no format": an unknown name yields it, and it has no MIME type.
    EXPECT_EQ(Id("NeverRegistered"), 0);
    EXPECT_TRUE(DragFormatRegistry::MimeType(0).isEmpty());
}

TEST(DragPayloads, RoundTripPerFormatAndExactSizes)
{
    {
        const TreeLBPayload in{0x11223344u, 0xA0B0C0D0u, 3};
        const QByteArray bytes = EncodePayload(in);
        // Fields are written low byte first, so 0x11223344 becomes 44332211 and the count 3
        // becomes 03000000, 12 bytes in all.
        EXPECT_EQ(bytes.toHex(), "44332211d0c0b0a003000000");
        TreeLBPayload out;
        ASSERT_TRUE(DecodePayload(bytes, out));
        EXPECT_EQ(out.source, in.source);
        EXPECT_EQ(out.items, in.items);
        EXPECT_EQ(out.count, 3);
        // One byte short of the 12 is refused, so a truncated payload is not half decoded.
        EXPECT_FALSE(DecodePayload(bytes.left(11), out));
    }
    {
        const RoutePayload in{7u, 1};
        const QByteArray bytes = EncodePayload(in);
        // The two fields fill 8 bytes and four zero bytes follow, so this payload is 12 bytes long
        // as well.
        EXPECT_EQ(bytes.toHex(), "070000000100000000000000");
        RoutePayload out;
        ASSERT_TRUE(DecodePayload(bytes, out));
        EXPECT_EQ(out.routes, 7u);
        EXPECT_EQ(out.count, 1);
        // A 13th byte is refused too: the size must match exactly and is not just a minimum.
        EXPECT_FALSE(DecodePayload(bytes + "x", out));
    }
    {
        SourceWindowPayload out;
        ASSERT_TRUE(DecodePayload(EncodePayload(SourceWindowPayload{99u}), out));
        EXPECT_EQ(out.source, 99u);
        EXPECT_FALSE(DecodePayload(QByteArray(8, 0), out));
    }
    {
        InstrProjPayload out;
        // The negative count shows that the sign survives the trip through bytes.
        const QByteArray bytes = EncodePayload(InstrProjPayload{5u, -2});
        EXPECT_EQ(bytes.size(), InstrProjPayload::kSize);
        ASSERT_TRUE(DecodePayload(bytes, out));
        EXPECT_EQ(out.projects, 5u);
        EXPECT_EQ(out.count, -2);
    }
}

TEST(DragHandles, ResolveOnlyWhileRegisteredAndAsTheirType)
{
    int number = 5;
    double real = 1.5;
    const std::uint32_t a = DragHandles::Add(&number);
    const std::uint32_t b = DragHandles::Add(&real);
    // 0 is no valid handle; it is what adding a null pointer returns at the end of this test.
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(DragHandles::Resolve<int>(a), &number);
    EXPECT_EQ(DragHandles::Resolve<double>(a), nullptr); // another type
    // The changed bits give a number other than a, and it must resolve to null rather than to some
    // object.
    EXPECT_EQ(DragHandles::Resolve<int>(a ^ 0x5A5A5A5Au), nullptr);
    DragHandles::Remove(a);
    EXPECT_EQ(DragHandles::Resolve<int>(a), nullptr);
    // Removing a leaves b valid, so handles are independent of each other.
    EXPECT_EQ(DragHandles::Resolve<double>(b), &real);
    // The handles point at locals of this test, so both are removed before those locals go out of
    // scope.
    DragHandles::Remove(b);
    EXPECT_EQ(DragHandles::Add<int>(nullptr), 0u);
}

TEST(DragCursors, EffectTable)
{
    // Both placement effects share cursor 438. Scroll alone gives the refused cursor, while the
    // combined effects listed here match no single entry and leave the cursor unchanged.
    const struct
    {
        int effect;
        int cursor;
    } cases[] = {{kDropEffectNone, 439},     {kDropEffectCopy, 436},          {kDropEffectMove, 437},
                 {kDropEffectLink, 450},     {kDropEffectPlace8, 438},        {kDropEffectPlace16, 438},
                 {kDropEffectScroll, kCursorRefused}, {kDropEffectCopy | kDropEffectMove, kCursorUnchanged},
                 {kDropEffectScroll | kDropEffectCopy, kCursorUnchanged}};
    for (const auto& c : cases)
        EXPECT_EQ(DragCursorFor(c.effect), c.cursor) << c.effect;
}

TEST_F(Registered, TargetReceivesTheFirstAcceptedFormatAndRefusesForeignData)
{
    // The plant tree view's formats, in its order.
    Target tree;
    for (const char* f : {kDragFormatTreeLB, kDragFormatZR8Tree, kDragFormatK8100Tree, kDragFormatInstrProj})
        EXPECT_TRUE(tree.AddFormat(Id(f)));
    // A format already in the target's list is refused, and so is 0, so a failed name lookup
    // cannot become an accepted format.
    EXPECT_FALSE(tree.AddFormat(Id(kDragFormatTreeLB)));
    EXPECT_FALSE(tree.AddFormat(0));

    const QByteArray bytes = EncodePayload(TreeLBPayload{1u, 2u, 3});
    CDragMimeData ours(Id(kDragFormatTreeLB), bytes);
    EXPECT_EQ(tree.ReceiveMove(&ours, 9, QPoint(3, 4)), kDropEffectCopy);
    // The answer is returned to the caller and also stored in the data object, where the source of
    // the drag can read it.
    EXPECT_EQ(ours.LastEffect(), kDropEffectCopy);
    EXPECT_EQ(tree.ReceiveDrop(&ours, kDropEffectMove, QPoint(3, 4)), 1);
    EXPECT_EQ(tree.format, Id(kDragFormatTreeLB));
    EXPECT_EQ(tree.bytes, bytes);
    // The drop logs 2, the move effect passed to ReceiveDrop, and not the copy effect that
    // DragOver answered before.
    EXPECT_EQ(tree.calls, (QStringList{"over 9", "drop 2"}));

    struct Case
    {
        const char* name;
        // The common base pointer lets one case build a plain QMimeData and the other a
        // CDragMimeData.
        std::function<std::unique_ptr<QMimeData>()> make;
    } refused[] = {
        {"another process's data with our type and bytes",
         [&] {
             // Type and bytes equal those accepted above; what differs is that this is a plain
             // QMimeData and not a CDragMimeData.
             auto data = std::make_unique<QMimeData>();
             data->setData(DragFormatRegistry::MimeType(Id(kDragFormatTreeLB)), bytes);
             return data;
         }},
        {"a format the target does not accept",
         [&] { return std::make_unique<CDragMimeData>(Id(kDragFormatRoute), EncodePayload(RoutePayload{1u, 1})); }},
    };
    for (const Case& c : refused) {
        // Emptied for each case, so the check at the end covers both the move and the drop of that
        // case alone.
        tree.calls.clear();
        const auto data = c.make();
        EXPECT_EQ(tree.ReceiveMove(data.get(), 0, QPoint()), kDropEffectNone) << c.name;
        EXPECT_EQ(tree.ReceiveDrop(data.get(), kDropEffectCopy, QPoint()), 0) << c.name;
        EXPECT_TRUE(tree.calls.isEmpty()) << c.name;
    }
}
