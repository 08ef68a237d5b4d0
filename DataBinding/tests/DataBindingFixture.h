// What the data-binding tests share: a listener that counts what it hears,
// and a test with the services installed, a preferences folder of its own
// in a test folder, and the registry finalized (which saves the
// preferences file) when it ends.
#pragma once

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/IDataSource.h"
#include "Platform/Files/tests/TestFolder.h"
#include "TestServices.h"

#include <gtest/gtest.h>

#include <string>

inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

class CountingListener : public Halvane::Tavrin::DataBinding::IDataListener
{
public:
    void onSourceChanged(const Halvane::Tavrin::DataBinding::IDataSource*) override { ++calls; }
    int calls = 0;
};

class DataBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services = &TestServices::Install();
        prefsFolder = folder.MakeFolder("prefs");
        services->prefsFolder = utf8_to_w(prefsFolder + "/");
        prefsFile = prefsFolder + "/UserPrefs.xml";
    }
    void TearDown() override { Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->finalize(); }

    TestServices* services = nullptr;
    TestFolder folder;
    std::string prefsFolder;
    std::string prefsFile;
};
