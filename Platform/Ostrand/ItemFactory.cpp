#include "ItemFactory.h"

#include <map>
#include <new>

namespace Halvane::Tavrin::Framework
{
namespace
{
std::map<std::wstring, DialogAnswer>& Answers()
{
    static std::map<std::wstring, DialogAnswer> answers;
    return answers;
}

std::vector<DialogRecord>& Records()
{
    static std::vector<DialogRecord> records;
    return records;
}

class HeadlessDialog final : public IDialog
{
public:
    HeadlessDialog(DialogAnswer answer, size_t record) : mAnswer(std::move(answer)), mRecord(record) {}

    int runModal() override
    {
        const int result = mAnswer ? mAnswer(*this) : 0;
        if (mRecord < Records().size())
        {
            Records()[mRecord].ran = true;
            Records()[mRecord].ok_enabled_at_end = mOK;
        }
        // A disabled OK button cannot confirm.
        return result == 1 && !mOK ? 0 : result;
    }
    void release() override { delete this; }
    void enableOK() override { mOK = true; }
    void disableOK() override { mOK = false; }
    bool isOKEnabled() const override { return mOK; }

private:
    DialogAnswer mAnswer;
    size_t mRecord;
    bool mOK = true;
};

class HeadlessItemFactory final : public IItemFactory
{
public:
    IDialog* createModalDialog(const std::wstring& name, bool) override
    {
        auto found = Answers().find(name);
        if (found == Answers().end())
            return nullptr;
        Records().push_back(DialogRecord{name, false, true});
        return new (std::nothrow) HeadlessDialog(found->second, Records().size() - 1);
    }
};

IItemFactory*& Installed()
{
    static HeadlessItemFactory headless;
    static IItemFactory* installed = &headless;
    return installed;
}
} // namespace

IItemFactory* ItemFactory()
{
    return Installed();
}

void SetItemFactory(IItemFactory* factory)
{
    static HeadlessItemFactory headless;
    Installed() = factory ? factory : &headless;
}

void SetDialogAnswer(const std::wstring& name, DialogAnswer answer)
{
    Answers()[name] = std::move(answer);
}

void ClearDialogAnswers()
{
    Answers().clear();
    Records().clear();
}

const std::vector<DialogRecord>& MadeDialogs()
{
    return Records();
}

} // namespace Halvane::Tavrin::Framework
