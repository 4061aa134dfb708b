// One item row of the menu: index, caption and link fields, the spin button of the
// index and the delete button.
#pragma once

#include "forms/controls.h"

#include <functional>
#include <string>

class TiFrame : public forms::TFrame {
public:
    static const int kWidth = 370;
    static const int kHeight = 21;

    // Creates the row on `parent` (the main window's panel), shown, with its component
    // name, its top on the parent and the texts of its fields, each set once. The delete
    // button has no click handler until attachDelete.
    TiFrame(HWND parent, const std::string& name, int top, const std::string& index, const std::string& caption,
            const std::string& url);
    ~TiFrame() override;

    HWND itemIndex = nullptr;
    HWND itemName = nullptr;
    HWND itemURL = nullptr;
    HWND UpDown1 = nullptr;
    HWND BitBtn1 = nullptr;

    std::string indexText() const;
    std::string captionText() const;
    std::string urlText() const;
    void setIndexText(const std::string& text);
    void setCaptionText(const std::string& text);
    void setUrlText(const std::string& text);
    // Takes the three texts of another row.
    void takeTextsOf(const TiFrame& other);

    // Event handlers.
    void itemKeyPress(void* Sender, char& Key);
    void itemIndexKeyPress(void* Sender, char& Key);
    void BitBtn1Click(void* Sender);

    // Attaches BitBtn1Click to the delete button: a click hands the button to `onDelete`,
    // the owner of the row list, which removes the row.
    void attachDelete(std::function<void(HWND button)> onDelete) { onDelete_ = std::move(onDelete); }

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::function<void(HWND button)> onDelete_;
};

// The link of a new row until the user replaces it.
extern const char* const kPlaceholderLink;
