#pragma once

#include "gui/Button2D.h"
#include "gui/FilmStripImage2D.h"
#include "gui/Image2D.h"
#include "gui/Label2D.h"
#include "gui/Levelmeter2D.h"
#include "gui/Module2D.h"
#include "gui/ScrollableWindow2D.h"
#include "gui/SignalLane2D.h"
#include "gui/Slider2D.h"
#include "gui/Textfield2D.h"

#include <cstddef>
#include <tuple>
#include <utility>

// Stands for one element kind where a function is called once per kind.
template <typename Kind>
struct KindTag
{
    using type = Kind;
};

template <typename... Kinds>
struct ElementKindList
{
    static constexpr std::size_t size = sizeof...(Kinds);

    // Calls f (KindTag<Kind>()) for every kind, in list order.
    template <typename F>
    static void forEach (F&& f)
    {
        (f (KindTag<Kinds>()), ...);
    }

    // The same, last kind first.
    template <typename F>
    static void forEachReversed (F&& f)
    {
        reversed (f, std::make_index_sequence<size>());
    }

private:
    template <typename F, std::size_t... I>
    static void reversed (F& f, std::index_sequence<I...>)
    {
        using Tags = std::tuple<KindTag<Kinds>...>;
        (f (std::tuple_element_t<size - 1 - I, Tags>()), ...);
    }
};

// Every kind of element, in the order the runtime builds them. That order fixes the order of the
// sub-meshes in each multi-image, and so what lies over what inside one atlas pair: a later kind
// over an earlier one. Each kind names its record (Definition) and when the tick updates it
// (tickPhase); its constructor says which images it takes.
using ElementKinds = ElementKindList<ScrollableWindow2D, Image2D, Slider2D, Button2D, Textfield2D, Levelmeter2D,
                                     SignalLane2D, Module2D, FilmStripImage2D, Label2D>;

// One Slot<Kind> for every kind of a list, reached by kind.
template <template <typename> class Slot, typename List>
class PerElementKind;

template <template <typename> class Slot, typename... Kinds>
class PerElementKind<Slot, ElementKindList<Kinds...>>
{
public:
    template <typename Kind>
    Slot<Kind>& of() noexcept { return std::get<Slot<Kind>> (slots); }

    template <typename Kind>
    const Slot<Kind>& of() const noexcept { return std::get<Slot<Kind>> (slots); }

private:
    std::tuple<Slot<Kinds>...> slots;
};
