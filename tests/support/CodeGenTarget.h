// A small target for the code generator tests: every parameter type, a boot event, an event with a
// child mark, an event with a configuration line, stores with result-kind prefixes and the flow
// kinds; plus helpers that build worksheets.
#pragma once

#include "Blocks.h"
#include "ToolFixture.h"

#include <initializer_list>

class CodeGenTarget
{
public:
    CodeGenTarget()
    {
        const char* cmp = "eq>0,ne>1,lt>2,le>3,gt>4,ge>5,count>6";
        boot = tools.Add("event", "boot", {}, "", "", "function @boot()", TOOL_BOOT | TOOL_SINGLE);
        button = tools.Add("event", "button", {{"Button", "key", "1~4", "1"}},
                           "if (button == $key) {/}", "", "function @button(button)");
        timer = tools.Add("event", "timer", {{"Seconds", "secs", "1~60", "1"}}, "",
                          "settimer($secs);", "function @timer()");
        say = tools.Add("action", "say", {{"Text", "text", "", ""}}, "say($text);");
        play = tools.Add("action", "play", {{"File", "*file", "*.wav", ""}}, "play($file);");
        wait = tools.Add("action", "wait", {{"Time", "time", "0~100", "0"}}, "wait($time);");
        led = tools.Add("action", "led", {{"Mode", "mode", "Off>0,On>1", "0"}}, "led($mode);");
        set = tools.Add("store", "set", {{"Field", "var", "", ""}, {"Value", "value", "", ""}},
                        "$var = $value;");
        add = tools.Add("store", "add",
                        {{"Field", "var", "", ""}, {"Amount", "amount", "_Off>0,0~9", "1"}},
                        "[0]$var += $amount;");
        settext =
            tools.Add("store", "settext", {{"Field", "var", "", ""}, {"Text", "text", "", ""}},
                      "[a]$var = $text;");
        copy = tools.Add("store", "copy",
                         {{"Field", "var", "", ""}, {"From", "from", "_>0,Timer>1", ""}},
                         "$var = $from;");
        loop = tools.Add(
            "flow", "loop",
            {{"Field", "var", "", ""}, {"Compare", "oper", cmp, "0"}, {"Value", "value", "", ""}});
        iff = tools.Add(
            "flow", "if",
            {{"Field", "var", "", ""}, {"Compare", "oper", cmp, "0"}, {"Value", "value", "", ""}});
        elsee = tools.Add("flow", "else");
        group = tools.Add("flow", "group");
    }
    ~CodeGenTarget() { root.DeleteTree(); }

    // A new block of kind `tool` with these values, appended to the root list (parent null) or to
    // the child list of `parent`.
    Block* Put(Block* parent, ToolInfo* tool, std::initializer_list<const char*> values = {})
    {
        Block* b = new Block(wxPoint(8, 16), tool);
        unsigned n = 0;
        for (const char* v : values)
            b->SetParameter(n++, wxString::FromUTF8(v));
        if (parent)
            parent->AppendChild(b);
        else
            root.Append(b, nullptr);
        return b;
    }

    ToolFixture tools;
    Block root;
    ToolInfo *boot, *button, *timer, *say, *play, *wait, *led, *set, *add, *settext, *copy, *loop,
        *iff, *elsee, *group;
};
