/*
 * Gives GL text tests a 320 by 240 context and a service table holding a texture manager and a
 * command buffer that has already begun. The context is made before the services and outlives
 * them: TearDown drops the services while it still stands.
 */
#pragma once
// A GL context with the drawing services of the service table in place.

#include "dslib/core/GlobalTable.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"
#include "support/ServiceScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace texttest {

class GlServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = std::make_unique<testsupport::GlContext>(320, 240);
        // GTEST_SKIP returns from SetUp here, but TearDown still runs, so it may reset an optional
        // that was never filled.
        if (!context->ok()) GTEST_SKIP() << "no GL ES 1.1 context: " << context->error();
        context->setPixelProjection();
        statecache_InitGLESCache();
        context->clear(0, 0, 0);
        services.emplace(table);
        services->make(&dslib::GlobalTable::commandBuffer);
        services->make(&dslib::GlobalTable::textureVramManager);
        table.commandBuffer->beginCommandBuffer();
    }
    void TearDown() override { services.reset(); }
    dslib::CommandBufferGLES& buffer() { return *theDSLib->commandBuffer; }

    std::unique_ptr<testsupport::GlContext> context;
    dslib::GlobalTable table;
    std::optional<testsupport::ServiceScope> services;
};

} // namespace texttest
