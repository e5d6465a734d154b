#pragma once
// Service table set-up for the background tests: files in memory, the
// resource manager, the background manager and the level map layers.

#include "dslib/core/GlobalTable.h"
#include "dslib/data/FileMan.h"
#include "dslib/data/ResourceLoader.h"
#include "dslib/data/ResourceManager.h"
#include "dslib/render/BGManager.h"
#include "dslib/render/Background.h"
#include "dslib/render/TilesetManager.h"
#include "support/ServiceScope.h"
#include "support/TextFixtures.h"

#include <gtest/gtest.h>

#include <cctype>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace bgtest {

class BgServices {
public:
    BgServices()
    {
        scope.make(&dslib::GlobalTable::fileMan);
        scope.make(&dslib::GlobalTable::resourceManager);
        scope.make(&dslib::GlobalTable::background);
        scope.make(&dslib::GlobalTable::bgManager);
        scope.make(&dslib::GlobalTable::tilesetManager);
    }
    BgServices(const BgServices&) = delete;
    BgServices& operator=(const BgServices&) = delete;

    // A file in memory, kept alive as long as the services.
    void addFile(const std::string& path, std::vector<std::uint8_t> bytes)
    {
        files.push_back(std::move(bytes));
        ASSERT_TRUE(
            table.fileMan->registerRamFile(path, files.back().data(), static_cast<std::uint32_t>(files.back().size())));
    }
    // A resource the resource manager hands out by name.
    void addResource(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        // Cached under its normalised name, as the resource manager looks names up.
        std::string normalised = "/";
        for (char c : name)
            normalised += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        table.resourceManager->add(normalised,
                                   dslib::ResourceRef<dslib::ResourceData, 0>(testsupport::binaryResource(bytes)));
    }

    dslib::BGManager& manager() { return *table.bgManager; }
    dslib::Background& background() { return *table.background; }

    dslib::GlobalTable table;
    std::list<std::vector<std::uint8_t>> files;
    // Last, so that the services go before the files they may read.
    testsupport::ServiceScope scope{table};
};

} // namespace bgtest
