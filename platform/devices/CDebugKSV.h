#pragma once
// Placeholder until the platform layer lands its debug channel.
#include <cstdint>
namespace Corvane { namespace Halvex {
class CDebugKSV {
public:
    explicit CDebugKSV(uint32_t signature = 0) { (void)signature; }
    void SetDebugLevel(int level) { (void)level; }
    void DebugOut(int level, const char* text) { (void)level; (void)text; }
    void DebugOutErr(int level, uint32_t code, const char* text) { (void)level; (void)code; (void)text; }
};
}} // namespace Corvane::Halvex
