#pragma once
// A GL context with the drawing services of the service table in place.

#include "dslib/core/GlobalTable.h"
#include "dslib/render/CommandBufferGLES.h"
#include "dslib/render/GLStateCache.h"
#include "dslib/render/TextureVramManager.h"
#include "support/GlContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace texttest {

class GlServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = std::make_unique<testsupport::GlContext>(320, 240);
        if (!context->ok()) GTEST_SKIP() << "no GL ES 1.1 context: " << context->error();
        context->setPixelProjection();
        statecache_InitGLESCache();
        context->clear(0, 0, 0);
        previous = theDSLib;
        table = std::make_unique<dslib::GlobalTable>();
        theDSLib = table.get();
        theDSLib->commandBuffer = new dslib::CommandBufferGLES();
        theDSLib->textureVramManager = new dslib::TextureVramManager();
        theDSLib->commandBuffer->beginCommandBuffer();
    }
    void TearDown() override
    {
        if (table) {
            delete theDSLib->textureVramManager;
            theDSLib->textureVramManager = nullptr;
            delete theDSLib->commandBuffer;
            theDSLib->commandBuffer = nullptr;
            theDSLib = previous;
        }
    }
    dslib::CommandBufferGLES& buffer() { return *theDSLib->commandBuffer; }

    std::unique_ptr<testsupport::GlContext> context;
    std::unique_ptr<dslib::GlobalTable> table;
    dslib::GlobalTable* previous = nullptr;
};

} // namespace texttest
