#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace geno::test {

// A random source that hands out given bytes in order, so that outputs built
// from "random" salts, keys and IVs can be compared with known texts. Copies
// share one position, as a std::function holding it copies it.
class RandomBytes {
 public:
  explicit RandomBytes(std::vector<std::uint8_t> bytes) : state_(std::make_shared<State>(State{std::move(bytes), 0})) {}

  void operator()(std::span<std::uint8_t> out) const {
    if (state_->bytes.size() - state_->next < out.size()) throw std::length_error("out of test random bytes");
    for (auto& byte : out) byte = state_->bytes[state_->next++];
  }

 private:
  struct State {
    std::vector<std::uint8_t> bytes;
    std::size_t next;
  };
  std::shared_ptr<State> state_;
};

}  // namespace geno::test
