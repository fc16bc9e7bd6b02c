#pragma once
// A dialog of the table window that exists only while it is loaded: referring to it through ->
// loads it first (creating the form and running its Form_Load), as the table's forms are
// created on first use; Unload destroys it, and the next reference loads a fresh one.
//
// The owner may pass a function that runs on every fresh form before its Form_Load, to connect
// the form's signals.
//
// Unload may be called from one of the form's own handlers: the form is hidden at once and
// destroyed when control returns to the event loop, and this reference forgets it at once.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

template<class Form> class FormRef
{
public:
    explicit FormRef(QWidget *owner, std::function<void(Form &)> onCreate = {})
        : owner_(owner), onCreate_(std::move(onCreate))
    {
    }
    FormRef(const FormRef &) = delete;
    FormRef &operator=(const FormRef &) = delete;
    ~FormRef() { delete form_.data(); }

    Form *operator->() { return Load(); }
    Form &operator*() { return *Load(); }

    // Loads the form when it is not loaded; a loaded form is returned as it is.
    Form *Load()
    {
        if (!form_) {
            auto *form = new Form(owner_);
            form_ = form;
            if (onCreate_)
                onCreate_(*form);
            form->Form_Load();
        }
        return form_;
    }

    bool IsLoaded() const { return !form_.isNull(); }
    // The form when it is loaded, else null; never loads it.
    Form *IfLoaded() const { return form_; }

    void Unload()
    {
        if (Form *form = form_) {
            form_ = nullptr;
            form->hide();
            form->deleteLater();
        }
    }

private:
    QPointer<QWidget> owner_;
    std::function<void(Form &)> onCreate_;
    QPointer<Form> form_;
};
