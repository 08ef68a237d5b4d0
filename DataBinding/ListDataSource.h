// List data sources: the model of every pop-up menu, list box and selector.
//
// A list holds keyed items with display texts, per-item enabled flags and a
// selected index; the index is an ordinary named unsigned long data source,
// so it registers, persists (as the index, "-1" for none) and notifies like
// any value. Changes of the list's shape are announced through its
// property-changed event with one of the property names below; while a
// batch is open nothing is announced, and closing the outermost batch
// announces "list" then "selection".
//
// The items may come from an item file in the UI framework's "data-sources"
// folder: an XML document whose root holds "item" elements with "key" and
// "value" attributes. Main thread only.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{

// The selected index that names no item.
inline constexpr unsigned long kNoSelection = static_cast<unsigned long>(-1);

inline const char* const kListProperty = "list";
inline const char* const kSelectionProperty = "selection";
inline const char* const kItemsEnabledProperty = "items-enabled";

class INotifyPropertyChanged : public IEventSender
{
public:
    virtual IEvent* PropertyChanged() = 0;
    virtual void notifyPropertyChanged(const std::string& property) = 0;
};

class IListDataSource : public INotifyPropertyChanged
{
public:
    virtual void addFront(const std::wstring& text) = 0;
    virtual void addBack(const std::wstring& text) = 0;
    virtual void insert(unsigned long index, const std::wstring& text) = 0;
    virtual void clear() = 0;
    virtual bool empty() const = 0;
    virtual unsigned long count() const = 0;
    // An index naming no item clears the selection; true when one remains.
    virtual bool setSelectedIndex(const unsigned long& index) = 0;
    virtual unsigned long getSelectedIndex() const = 0;
    virtual bool setSelectedValue(const std::wstring& text) = 0;
    virtual std::wstring getSelectedValue() const = 0;
    virtual unsigned long getIndexOfValue(const std::wstring& text) const = 0;
    virtual std::wstring getValueAtIndex(const unsigned long& index) const = 0;
    virtual bool getIsEnabledAtIndex(const unsigned long& index) const = 0;
    virtual bool setIsEnabledAtIndex(const unsigned long& index, bool enabled) = 0;
    virtual void batchChange(bool begin) = 0;
    virtual std::string getItemCommand() const = 0;
};

// One item: the key and its display text.
template <class K> struct Pair
{
    K key;
    std::wstring text;
};

// The item file of a list: the "key" and "value" attributes of the root's
// "item" children, in order. False, with nothing read, when the framework
// has no "data-sources" folder, the name could leave it, or the file does
// not load.
bool LoadListItemFile(const std::string& name, std::vector<std::wstring>& keys,
                      std::vector<std::wstring>& values);
// Whether the registry has been initialised (through the data services
// once they are installed).
bool ListRegistryInitialized();
// A log line through the application services, when installed.
void ListLogLine(const std::string& line);

template <class K> class ListDataSource : public IListDataSource, public DataSource<unsigned long>
{
public:
    using Index = DataSource<unsigned long>;
    using TypedIndex = TypedDataSource<unsigned long>;

    // A named list whose registry is initialised loads its item file at
    // once and selects the default key.
    ListDataSource(const std::string& name, const K& defaultKey, bool persist = false)
        : DataSource<unsigned long>(name, kNoSelection, persist), mDefaultKey(defaultKey)
    {
        if (!name.empty() && !mLoaded && ListRegistryInitialized())
            LoadAndSelectDefault();
    }
    ListDataSource(const ListDataSource&) = delete;
    ListDataSource& operator=(const ListDataSource&) = delete;
    ~ListDataSource() override = default;

    // INotifyPropertyChanged
    IEvent* PropertyChanged() override { return &mPropertyChanged; }
    void notifyPropertyChanged(const std::string& property) override
    {
        PropertyChangedEventArgs arguments(property);
        mPropertyChanged.fireEvent(static_cast<IEventSender*>(this), &arguments);
    }

    // IListDataSource
    void addFront(const std::wstring& text) override { addFront(HlvPref::FromString<K>(text), text); }
    void addBack(const std::wstring& text) override { addBack(HlvPref::FromString<K>(text), text); }
    void insert(unsigned long index, const std::wstring& text) override
    {
        insert(index, HlvPref::FromString<K>(text), text);
    }
    void clear() override
    {
        mItems.clear();
        mEnabled.clear();
        setSelectedIndex(kNoSelection);
        AnnounceList();
    }
    bool empty() const override { return mItems.empty(); }
    unsigned long count() const override { return static_cast<unsigned long>(mItems.size()); }
    bool setSelectedIndex(const unsigned long& index) override
    {
        unsigned long selected = index < count() ? index : kNoSelection;
        unsigned long old = TypedIndex::getValue();
        TypedIndex::setValue(selected, nullptr);
        if (old != selected && mBatchDepth == 0)
            notifyPropertyChanged(kSelectionProperty);
        return selected != kNoSelection;
    }
    unsigned long getSelectedIndex() const override { return TypedIndex::getValue(); }
    bool setSelectedValue(const std::wstring& text) override
    {
        return setSelectedIndex(getIndexOfValue(text));
    }
    std::wstring getSelectedValue() const override { return getValueAtIndex(getSelectedIndex()); }
    unsigned long getIndexOfValue(const std::wstring& text) const override
    {
        for (size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i].text == text)
                return static_cast<unsigned long>(i);
        return kNoSelection;
    }
    std::wstring getValueAtIndex(const unsigned long& index) const override
    {
        return index < mItems.size() ? mItems[index].text : std::wstring();
    }
    bool getIsEnabledAtIndex(const unsigned long& index) const override
    {
        return index >= mEnabled.size() || mEnabled[index];
    }
    bool setIsEnabledAtIndex(const unsigned long& index, bool enabled) override
    {
        if (index >= mEnabled.size() || mEnabled[index] == enabled)
            return false;
        mEnabled[index] = enabled;
        AnnounceList();
        if (mBatchDepth == 0)
            notifyPropertyChanged(kItemsEnabledProperty);
        return true;
    }
    void batchChange(bool begin) override
    {
        if (begin)
            ++mBatchDepth;
        else if (mBatchDepth > 0)
            --mBatchDepth;
        if (mBatchDepth == 0)
        {
            notifyPropertyChanged(kListProperty);
            notifyPropertyChanged(kSelectionProperty);
        }
    }
    std::string getItemCommand() const override { return mItemCommand; }

    // The list's own parts of the named source.
    void initialize() override
    {
        Index::initialize();
        // An index written by a 32-bit build, or as "-1", comes back as the
        // 32-bit pattern; it names no item either way.
        if (TypedIndex::getValue() == 0xFFFFFFFFul)
            TypedIndex::setValue(kNoSelection, nullptr);
        if (mLoaded)
            return;
        LoadAndSelectDefault();
    }
    void toString(std::wstring& text) override { text = HlvPref::ToString<K>(getSelectedKey()); }
    void fromString(const std::wstring& text) override { setSelectedKey(HlvPref::FromString<K>(text)); }

    // The listener hears the index at once; the responder hears the
    // property names from now on.
    virtual void registerForPropertyChangedNotifications(IDataListener* listener, IEventResponder* responder,
                                                         bool announce)
    {
        TypedIndex::registerForChangeNotifications(listener, true);
        mPropertyChanged.registerForEvent(responder);
        if (announce)
            notifyPropertyChanged(kListProperty);
    }
    virtual void unregisterForPropertyChangedNotifications(IDataListener* listener,
                                                           IEventResponder* responder)
    {
        TypedIndex::unregisterForChangeNotifications(listener);
        mPropertyChanged.unregisterForEvent(responder, true);
    }

    virtual void addFront(const K& key, const std::wstring& text)
    {
        mItems.insert(mItems.begin(), Pair<K>{key, text});
        mEnabled.insert(mEnabled.begin(), true);
        AnnounceList();
    }
    virtual void addBack(const K& key, const std::wstring& text)
    {
        mItems.push_back(Pair<K>{key, text});
        mEnabled.push_back(true);
        AnnounceList();
    }
    // Beyond the end nothing is inserted, but "list" is still announced.
    virtual void insert(unsigned long index, const K& key, const std::wstring& text)
    {
        if (index == count())
        {
            mItems.push_back(Pair<K>{key, text});
            mEnabled.push_back(true);
        }
        else if (index < count())
        {
            mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(index), Pair<K>{key, text});
            if (index <= mEnabled.size())
                mEnabled.insert(mEnabled.begin() + static_cast<std::ptrdiff_t>(index), true);
        }
        AnnounceList();
    }
    // The selection stays on the same item, or clears when it was this one.
    virtual void remove_at(const unsigned long& index)
    {
        if (index >= count())
            return;
        mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(index));
        if (index < mEnabled.size())
            mEnabled.erase(mEnabled.begin() + static_cast<std::ptrdiff_t>(index));
        AnnounceList();
        unsigned long selected = getSelectedIndex();
        if (selected == kNoSelection)
            return;
        if (selected == index)
            setSelectedIndex(kNoSelection);
        else if (index < selected)
            setSelectedIndex(selected - 1);
    }
    virtual void remove(const K& key)
    {
        unsigned long index = getIndexOfKey(key);
        if (index != kNoSelection)
            remove_at(index);
    }
    virtual bool setSelectedKey(const K& key) { return setSelectedIndex(getIndexOfKey(key)); }
    virtual K getSelectedKey() const { return getKeyAtIndex(getSelectedIndex()); }
    virtual bool renameItemByKey(const K& key, const std::wstring& text)
    {
        unsigned long index = getIndexOfKey(key);
        if (index == kNoSelection || mItems[index].text == text)
            return false;
        mItems[index].text = text;
        AnnounceList();
        if (index == getSelectedIndex() && mBatchDepth == 0)
            notifyPropertyChanged(kSelectionProperty);
        return true;
    }
    virtual unsigned long getIndexOfKey(const K& key) const
    {
        for (size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i].key == key)
                return static_cast<unsigned long>(i);
        return kNoSelection;
    }
    virtual K getKeyAtIndex(const unsigned long& index) const
    {
        return index < mItems.size() ? mItems[index].key : K();
    }
    virtual void setItemCommand(const std::string& command) { mItemCommand = command; }
    // The items and the raw index, telling nobody.
    virtual void copyFrom(const ListDataSource<K>& other)
    {
        if (&other == this)
            return;
        mItems = other.mItems;
        TypedIndex::getValueDirect() = other.TypedIndex::getValue();
    }

    // Appends the items of the item file (the item-file name, else the
    // source's name, ".xml"); a missing file leaves the items as they are.
    // An item whose key does not read as a key is left out, with a log line.
    void load()
    {
        std::string name = mItemFile.empty() ? getName() : mItemFile;
        std::vector<std::wstring> keys;
        std::vector<std::wstring> values;
        if (!LoadListItemFile(name, keys, values))
            return;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            try
            {
                addBack(HlvPref::FromString<K>(keys[i]), values[i]);
            }
            catch (const HlvPref::Detail::BadConversion&)
            {
                ListLogLine("The item file of the list \"" + name + "\" has an item whose key can't be read");
            }
        }
    }
    void setItemFileName(const std::string& name) { mItemFile = name; }
    const std::string& getItemFileName() const { return mItemFile; }
    bool isLoaded() const { return mLoaded; }
    int batchDepth() const { return mBatchDepth; }

private:
    void AnnounceList()
    {
        if (mBatchDepth == 0)
            notifyPropertyChanged(kListProperty);
    }
    void LoadAndSelectDefault()
    {
        load();
        TypedIndex::setValue(getIndexOfKey(mDefaultKey), nullptr);
        mLoaded = true;
    }

    std::vector<Pair<K>> mItems;
    std::vector<bool> mEnabled;
    K mDefaultKey;
    bool mLoaded = false;
    int mBatchDepth = 0;
    PropertyChangedEvent mPropertyChanged;
    std::string mItemFile;
    std::string mItemCommand;
};

// A list that, once linked to another list, reads and selects that list's
// items and passes its announcements on; its own items are used otherwise.
// It unlinks itself when the referenced list goes away.
template <class K> class RefListDataSource : public ListDataSource<K>, public IDataListener
{
public:
    using Base = ListDataSource<K>;
    using TypedIndex = TypedDataSource<unsigned long>;
    using Base::addBack;
    using Base::addFront;

    RefListDataSource(const std::string& name, const K& defaultKey, bool persist = false)
        : Base(name, defaultKey, persist)
    {
    }
    ~RefListDataSource() override { link(nullptr); }

    virtual void link(ListDataSource<K>* list)
    {
        if (list == mReferenced)
            return;
        if (mReferenced)
        {
            mReferenced->TypedIndex::unregisterForChangeNotifications(this);
            // Kept until the next link: this may run inside the handler's
            // own call, when the referenced list is being destroyed.
            if (mHandler)
                mHandler->clear();
            mRetiredHandler = std::move(mHandler);
        }
        IDataListener::setDataSource(nullptr);
        mReferenced = list;
        if (mReferenced)
        {
            mRetiredHandler.reset();
            // A handler per link: its finish procedure runs once, and each
            // link must unlink when its own list goes.
            mHandler = std::make_unique<EventHandler<RefListDataSource>>(
                std::string(), this, &RefListDataSource::onPropertyChanged,
                &RefListDataSource::onReferencedListDestroyed);
            mReferenced->TypedIndex::registerForChangeNotifications(this, true);
            mReferenced->PropertyChanged()->registerForEvent(mHandler.get());
        }
        this->notifyPropertyChanged(kListProperty);
        this->notifyPropertyChanged(kSelectionProperty);
    }
    ListDataSource<K>* referenced() const { return mReferenced; }

    // The referenced index changed: this source's listeners hear of it.
    void onSourceChanged(const IDataSource*) override { TypedIndex::notify(nullptr); }

    void addFront(const K& key, const std::wstring& text) override
    {
        mReferenced ? mReferenced->addFront(key, text) : Base::addFront(key, text);
    }
    void addBack(const K& key, const std::wstring& text) override
    {
        mReferenced ? mReferenced->addBack(key, text) : Base::addBack(key, text);
    }
    void addFront(const std::wstring& text) override
    {
        mReferenced ? mReferenced->addFront(text) : Base::addFront(text);
    }
    void addBack(const std::wstring& text) override
    {
        mReferenced ? mReferenced->addBack(text) : Base::addBack(text);
    }
    void clear() override { mReferenced ? mReferenced->clear() : Base::clear(); }
    unsigned long count() const override { return mReferenced ? mReferenced->count() : Base::count(); }
    bool setSelectedIndex(const unsigned long& index) override
    {
        return mReferenced ? mReferenced->setSelectedIndex(index) : Base::setSelectedIndex(index);
    }
    unsigned long getSelectedIndex() const override
    {
        return mReferenced ? mReferenced->getSelectedIndex() : Base::getSelectedIndex();
    }
    bool setSelectedValue(const std::wstring& text) override
    {
        return mReferenced ? mReferenced->setSelectedValue(text) : Base::setSelectedValue(text);
    }
    std::wstring getSelectedValue() const override
    {
        return mReferenced ? mReferenced->getSelectedValue() : Base::getSelectedValue();
    }
    unsigned long getIndexOfValue(const std::wstring& text) const override
    {
        return mReferenced ? mReferenced->getIndexOfValue(text) : Base::getIndexOfValue(text);
    }
    std::wstring getValueAtIndex(const unsigned long& index) const override
    {
        return mReferenced ? mReferenced->getValueAtIndex(index) : Base::getValueAtIndex(index);
    }
    bool getIsEnabledAtIndex(const unsigned long& index) const override
    {
        return mReferenced ? mReferenced->getIsEnabledAtIndex(index) : Base::getIsEnabledAtIndex(index);
    }
    bool setIsEnabledAtIndex(const unsigned long& index, bool enabled) override
    {
        return mReferenced ? mReferenced->setIsEnabledAtIndex(index, enabled)
                           : Base::setIsEnabledAtIndex(index, enabled);
    }
    void remove_at(const unsigned long& index) override
    {
        mReferenced ? mReferenced->remove_at(index) : Base::remove_at(index);
    }
    void remove(const K& key) override { mReferenced ? mReferenced->remove(key) : Base::remove(key); }
    bool setSelectedKey(const K& key) override
    {
        return mReferenced ? mReferenced->setSelectedKey(key) : Base::setSelectedKey(key);
    }
    K getSelectedKey() const override
    {
        return mReferenced ? mReferenced->getSelectedKey() : Base::getSelectedKey();
    }
    unsigned long getIndexOfKey(const K& key) const override
    {
        return mReferenced ? mReferenced->getIndexOfKey(key) : Base::getIndexOfKey(key);
    }
    K getKeyAtIndex(const unsigned long& index) const override
    {
        return mReferenced ? mReferenced->getKeyAtIndex(index) : Base::getKeyAtIndex(index);
    }
    using TypedIndex::setValue;
    virtual void setValue(const unsigned long& value)
    {
        if (mReferenced)
            mReferenced->TypedIndex::setValue(value, nullptr);
        else
            TypedIndex::setValue(value, nullptr);
    }
    const unsigned long& getValue() const override
    {
        return mReferenced ? mReferenced->TypedIndex::getValue() : TypedIndex::getValue();
    }

private:
    void onPropertyChanged(const IEventSender*, const IEventArguments* arguments)
    {
        if (auto* changed = dynamic_cast<const PropertyChangedEventArgs*>(arguments))
            this->notifyPropertyChanged(changed->getPropertyName());
    }
    void onReferencedListDestroyed(const IEvent*) { link(nullptr); }

    ListDataSource<K>* mReferenced = nullptr;
    std::unique_ptr<EventHandler<RefListDataSource>> mHandler;
    std::unique_ptr<EventHandler<RefListDataSource>> mRetiredHandler;
};

} // namespace Halvane::Tavrin::DataBinding
