// Lists of strings: the abstract TStrings and the stored TStringList.
#pragma once

#include "framework/Component.h"

#include <vector>

class TStrings : public TPersistent {
    KV_CLASS(TStrings, TPersistent)
public:
    TStrings() = default;

    virtual int Count() const = 0;
    virtual String Get(int Index) const = 0;
    virtual void Put(int Index, const String& S);
    virtual void Insert(int Index, const String& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    virtual TObject* GetObject(int Index) const;
    virtual void PutObject(int Index, TObject* AObject);

    String operator[](int Index) const { return Get(Index); }
    String Strings(int Index) const { return Get(Index); }
    int Add(const String& S);
    int AddObject(const String& S, TObject* AObject);
    virtual int IndexOf(const String& S) const; // case-insensitive, -1 if absent
    void AddStrings(const TStrings& Other);
    void Assign(TPersistent* Source) override;

    // Lines separated by CR LF (a final separator is added after each line).
    String Text() const;
    void SetText(const String& Value);
    // Items separated by commas; an item holding a blank, comma or quote is
    // quoted with '"', a quote inside doubled. Reading splits on commas and on
    // blanks outside quotes.
    String CommaText() const;
    void SetCommaText(const String& Value);

    // Nested brackets around a bulk change; SetUpdateState(true) on the first
    // BeginUpdate and SetUpdateState(false) on the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

protected:
    virtual void SetUpdateState(bool Updating);

private:
    int FUpdateCount = 0;
};

class TStringList : public TStrings {
    KV_CLASS(TStringList, TStrings)
public:
    TStringList() = default;

    int Count() const override { return static_cast<int>(FItems.size()); }
    String Get(int Index) const override;
    void Put(int Index, const String& S) override;
    void Insert(int Index, const String& S) override;
    void Delete(int Index) override;
    void Clear() override;
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;

    // Fired around each change, but not while an update is in progress: then
    // OnChange fires once at the last EndUpdate (if anything changed).
    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    virtual void Changing();
    virtual void Changed();
    void SetUpdateState(bool Updating) override;

private:
    void CheckIndex(int Index, bool allowEnd) const;
    struct Item {
        String S;
        TObject* Obj = nullptr;
    };
    std::vector<Item> FItems;
    bool FChangedWhileUpdating = false;
};
