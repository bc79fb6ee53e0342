#pragma once

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qvCurryDetail {

template <class Sig>
struct Signature;
template <class R, class... A>
struct Signature<std::function<R(A...)>> {
  static constexpr std::size_t kArity = sizeof...(A);
};

// The number of arguments of a callback of one to four arguments; 0 for anything else.
template <class F>
constexpr std::size_t Arity() {
  if constexpr (requires { std::function(std::declval<F>()); }) {
    constexpr std::size_t n = Signature<decltype(std::function(std::declval<F>()))>::kArity;
    return n <= 4 ? n : 0;
  } else {
    return 0;
  }
}

template <std::size_t I, class... A>
using Arg = std::tuple_element_t<I, std::tuple<A...>>;

// The callback that calls `target` with the bound values at positions Offset + Bound and the
// given arguments before and after them.
template <std::size_t Offset, class R, class... A, std::size_t... Bound, std::size_t... Before, std::size_t... After,
          class... V>
auto MakeBinder(std::function<R(A...)> target, std::index_sequence<Bound...>, std::index_sequence<Before...>,
                std::index_sequence<After...>, V... values) {
  constexpr std::size_t kAfter = Offset + sizeof...(Bound);
  std::tuple<std::decay_t<Arg<Offset + Bound, A...>>...> bound(std::move(values)...);
  return std::function<R(Arg<Before, A...>..., Arg<kAfter + After, A...>...)>(
      [target = std::move(target), bound = std::move(bound)](Arg<Before, A...>... before,
                                                             Arg<kAfter + After, A...>... after) -> R {
        return target(std::forward<Arg<Before, A...>>(before)..., std::get<Bound>(bound)...,
                      std::forward<Arg<kAfter + After, A...>>(after)...);
      });
}

// Binds the sizeof...(V) arguments that start at position Offset.
template <std::size_t Offset, class R, class... A, class... V>
auto BindRun(std::function<R(A...)> target, V... values) {
  constexpr std::size_t kBound = sizeof...(V);
  return MakeBinder<Offset>(std::move(target), std::make_index_sequence<kBound>{}, std::make_index_sequence<Offset>{},
                            std::make_index_sequence<sizeof...(A) - Offset - kBound>{}, std::move(values)...);
}

}  // namespace qvCurryDetail

// Binders over callbacks of one to four arguments: each returns a callback that takes the
// remaining arguments and calls the target with all of them in their declared order. The target
// and the bound values are copied into the returned callback when the binder is called; a result
// is passed back unchanged. The target may be a std::function, a function pointer or a lambda.
class qvCurry {
 public:
  // All arguments.
  template <class F, class... V>
  requires(qvCurryDetail::Arity<F>() >= 1 && sizeof...(V) == qvCurryDetail::Arity<F>()) static auto Bind(F function,
                                                                                                         V... values) {
    return qvCurryDetail::BindRun<0>(std::function(std::move(function)), std::move(values)...);
  }
  // The first one to three arguments.
  template <class F, class... V>
  requires(qvCurryDetail::Arity<F>() >= 2 && sizeof...(V) >= 1 &&
           sizeof...(V) < qvCurryDetail::Arity<F>()) static auto BindFirst(F function, V... values) {
    return qvCurryDetail::BindRun<0>(std::function(std::move(function)), std::move(values)...);
  }
  // a1 of a target of three or four arguments.
  template <class F, class V>
  requires(qvCurryDetail::Arity<F>() >= 3) static auto BindSecond(F function, V value) {
    return qvCurryDetail::BindRun<1>(std::function(std::move(function)), std::move(value));
  }
  // a2 of a target of four arguments.
  template <class F, class V>
  requires(qvCurryDetail::Arity<F>() == 4) static auto BindThird(F function, V value) {
    return qvCurryDetail::BindRun<2>(std::function(std::move(function)), std::move(value));
  }
  // The last one to three arguments.
  template <class F, class... V>
  requires(qvCurryDetail::Arity<F>() >= 2 && sizeof...(V) >= 1 &&
           sizeof...(V) < qvCurryDetail::Arity<F>()) static auto BindLast(F function, V... values) {
    return qvCurryDetail::BindRun<qvCurryDetail::Arity<F>() - sizeof...(V)>(std::function(std::move(function)),
                                                                            std::move(values)...);
  }
};
