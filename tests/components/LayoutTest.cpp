#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "components/Layout.h"

#include "LayoutFiles.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// A small component that knows a few properties, a reference and an event.
class TProbe : public pf::TComponent {
public:
    using pf::TComponent::TComponent;
    std::string caption;
    int width = 0;
    pf::TComponent* buddy = nullptr;
    pf::TComponent* parent = nullptr;
    pf::TNotifyEvent onPing;
    bool loadedWhileLoading = true;
    int total = 0;
    static inline int sums = 0;  // how often a "Sum" was taken apart, over all probes

    void ReadProperty(std::string_view name, const QJsonValue& v, pf::LayoutContext& ctx) override
    {
        if (name == "Caption") caption = ctx.Text(v);
        else if (name == "Sum")
            total = ctx.Kept<int>(v, [&](const QJsonValue& list) {
                ++sums;
                int n = 0;
                for (const QJsonValue& x : list.toArray()) n += ctx.Int(x);  // throws on a non-number
                return n;
            });
        else if (name == "Width") width = ctx.Int(v);
        else if (name == "Buddy") ctx.Reference(v, [this](pf::TComponent* c) { buddy = c; });
        else if (name == "OnPing") onPing = ctx.Handler<pf::TNotifyEvent>(v);
        else pf::TComponent::ReadProperty(name, v, ctx);
    }
    void SetParentComponent(pf::TComponent* p) override { parent = p; }
    void Loaded() override { loadedWhileLoading = IsLoading(); }
};
PF_REGISTER_CLASS(TProbe)

class LayoutTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& json)
    {
        const std::string path = dir.path().toStdString() + "/" + name;
        std::ofstream(path) << json;
        return path;
    }
    // Files written long ago, as installed ones are, have their reading kept.
    static void setModified(const std::string& path, const QDateTime& when)
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QTemporaryDir dir;
};

TEST_F(LayoutTest, InheritedFileChangesAndExtendsTheBase)
{
    const auto base = write("base.json", R"({"object": "frmBase", "class": "TProbe", "Caption": "Base",
        "children": [
          {"object": "lblA", "class": "TProbe", "Caption": "A", "Width": 10, "Buddy": "edtB"},
          {"object": "grb", "class": "TProbe", "children": [ {"object": "inner", "class": "TProbe"} ]}
        ]})");
    const auto derived = write("derived.json", R"({"inherited": "frmBase", "object": "frmDerived",
        "Caption": "Devolução",
        "children": [
          {"inherited": "lblA", "Width": 53},
          {"inherited": "grb", "children": [ {"object": "edtB", "class": "TProbe", "OnPing": "Ping"} ]}
        ]})");
    TProbe root;
    int pings = 0;
    root.Handlers().Add<pf::TNotifyEvent>("Ping", [&](pf::TComponent*) { ++pings; });
    pf::LoadLayouts(root, {base, derived});

    EXPECT_EQ(root.Name(), "frmDerived");
    EXPECT_EQ(root.caption, pf::cp("Devolução"));
    auto* a = root.FindAs<TProbe>("lblA");
    auto* b = root.FindAs<TProbe>("edtB");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->caption, "A");  // kept from the base
    EXPECT_EQ(a->width, 53);     // changed by the derived file
    EXPECT_EQ(a->buddy, b);      // a base reference to a component only the derived file adds
    EXPECT_EQ(b->parent, root.FindComponent("grb"));
    ASSERT_TRUE(b->onPing);
    b->onPing(b);
    EXPECT_EQ(pings, 1);
    EXPECT_FALSE(a->loadedWhileLoading);
    EXPECT_FALSE(root.IsLoading());
    // Owned in creation order: the root owns every component of the layout.
    std::vector<std::string> names;
    for (auto* c : root.Components()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"lblA", "grb", "inner", "edtB"}));
}

TEST_F(LayoutTest, ErrorsNameFileComponentAndProperty)
{
    struct Case {
        const char* json;
        const char* mustContain;
    };
    const Case cases[] = {
        {R"({"object":"f","class":"TProbe","children":[{"object":"x","class":"TNope"}]})", "TNope"},
        {R"({"object":"f","class":"TProbe","children":[{"object":"x","class":"TProbe","Colour":1}]})",
         "componente 'x': propriedade 'Colour'"},
        {R"({"object":"f","class":"TProbe","children":[{"object":"x","class":"TProbe","Width":"wide"}]})",
         "propriedade 'Width'"},
        {R"({"object":"f","class":"TProbe","children":[{"object":"x","class":"TProbe","Buddy":"ghost"}]})",
         "ghost"},
        {R"({"object":"f","class":"TProbe","children":[{"object":"x","class":"TProbe","OnPing":"Missing"}]})",
         "Missing"},
        {R"({"object":"f","class":"TProbe","children":[{"object":"x","class":"TProbe"},{"object":"x","class":"TProbe"}]})",
         "repetido"},
        {R"({"object":"f","class":"TProbe","Caption":"Ω"})", "Windows-1252"},
        {R"({"object":"f","class":"TProbe","children":[{"object":"xΩ","class":"TProbe"}]})", "Windows-1252"},
        {R"({"object":"f","class":"TProbe","children":[{"object":"x","class":7}]})", "texto"},
        {R"({"object": )", "bad.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto path = write("bad.json", c.json);
        TProbe root;
        const std::string msg = dgx::test::LayoutRefusal(root, {path});
        EXPECT_FALSE(msg.empty()) << "no error";
        EXPECT_NE(msg.find(c.mustContain), std::string::npos) << msg;
        EXPECT_NE(msg.find("bad.json"), std::string::npos) << msg;
        EXPECT_FALSE(root.IsLoading());
    }
}

TEST(Guarded, ReadsEmptyOnceTheComponentIsGone)
{
    auto* owner = new pf::TComponent;
    auto* child = new TProbe(owner);
    pf::Guarded<TProbe> ref = child;
    EXPECT_EQ(ref.get(), child);
    delete owner;  // destroys the child with it
    EXPECT_EQ(ref.get(), nullptr);
}

TEST(Components, ChildDestroyedFirstLeavesItsOwner)
{
    pf::TComponent owner;
    auto* a = new TProbe(&owner);
    new TProbe(&owner);
    delete a;
    EXPECT_EQ(owner.Components().size(), 1u);
}

}  // namespace

// A screen's layout is read once per version of its file: a file changed since it was read
// last must be read again, be it longer, shorter or of the same size.
TEST_F(LayoutTest, AChangedFileIsReadAgain)
{
    struct Case {
        const char* caption;
        int secondsLater;  // modification time of the rewrite, after the first version's
    };
    const Case cases[] = {{"Longer caption", 10}, {"Same", 20}, {"Samf", 30}, {"X", 40}};
    const auto path = write("screen.json", R"({"object": "f", "class": "TProbe", "Caption": "Same"})");
    const QDateTime first = QDateTime::currentDateTime().addDays(-1);
    setModified(path, first);
    {
        TProbe root;
        pf::LoadLayouts(root, {path});
        EXPECT_EQ(root.caption, "Same");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        write("screen.json", std::string(R"({"object": "f", "class": "TProbe", "Caption": ")") + c.caption + "\"}");
        setModified(path, first.addSecs(c.secondsLater));
        for (int opening = 0; opening < 2; ++opening) {
            TProbe root;
            pf::LoadLayouts(root, {path});
            EXPECT_EQ(root.caption, c.caption);
        }
    }
}

// What a class makes of a property (a font) is kept with the layout: a layout read again, as
// at every opening of its screen, hands it back without taking the value apart anew; a value
// that was refused is refused again.
TEST_F(LayoutTest, WhatIsMadeOfAPropertyIsKeptWithItsLayout)
{
    const auto path = write("kept.json", R"({"object": "f", "class": "TProbe", "Sum": [1, 2],
        "children": [ {"object": "a", "class": "TProbe", "Sum": [10, 20]} ]})");
    const auto bad = write("bad.json", R"({"object": "f", "class": "TProbe", "Sum": [1, "two"]})");
    for (const auto& file : {path, bad}) setModified(file, QDateTime::currentDateTime().addDays(-1));
    TProbe::sums = 0;
    for (int opening = 0; opening < 3; ++opening) {
        TProbe root;
        pf::LoadLayouts(root, {path});
        EXPECT_EQ(root.total, 3);
        EXPECT_EQ(root.FindAs<TProbe>("a")->total, 30);
    }
    EXPECT_EQ(TProbe::sums, 2) << "each property taken apart at the first opening only";
    for (int opening = 0; opening < 2; ++opening) {
        TProbe root;
        EXPECT_THROW(pf::LoadLayouts(root, {bad}), pf::Exception);
    }
    EXPECT_EQ(TProbe::sums, 4);
}

// A file rewritten just now with the same size and within the same tick of the file system's
// clock carries the same stamp: its reading must not be kept.
TEST_F(LayoutTest, AFileRewrittenJustNowIsReadEveryTime)
{
    const auto path = write("fresh.json", R"({"object": "f", "class": "TProbe", "Caption": "Aaaa"})");
    for (const char* caption : {"Aaaa", "Bbbb", "Cccc"}) {
        write("fresh.json", std::string(R"({"object": "f", "class": "TProbe", "Caption": ")") + caption + "\"}");
        TProbe root;
        pf::LoadLayouts(root, {path});
        EXPECT_EQ(root.caption, caption);
    }
}
