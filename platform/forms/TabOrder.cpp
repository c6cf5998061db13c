/*
 * Lists the controls under a root depth first: collect sorts a copy of each parent's children,
 * then appends each child followed by its whole subtree. The list also holds controls where Tab
 * does not stop; IsTabStop is a separate test.
 */
#include "forms/TabOrder.h"

#include "forms/Control.h"

#include <algorithm>

namespace pf {
namespace {

void collect(const TControl& parent, std::vector<TControl*>& out)
{
    std::vector<TControl*> children = parent.Controls();
    // Controls without a TabOrder of their own keep their place in creation order.
    auto key = [&](TControl* c) {
        // With TabOrder values -1, 0, -1 the keys are 0, 0, 2; the stable sort then keeps the
        // first control ahead of the second.
        const auto pos = std::find(parent.Controls().begin(), parent.Controls().end(), c) - parent.Controls().begin();
        return c->TabOrder() >= 0 ? c->TabOrder() : static_cast<int>(pos);
    };
    std::stable_sort(children.begin(), children.end(), [&](TControl* a, TControl* b) { return key(a) < key(b); });
    for (TControl* c : children) {
        out.push_back(c);
        collect(*c, out);
    }
}

}  // namespace

std::vector<TControl*> TabOrderOf(const TControl& root)
{
    std::vector<TControl*> out;
    collect(root, out);
    return out;
}

bool IsTabStop(const TControl& control) { return control.TabStop() && control.CanFocus(); }

}  // namespace pf
