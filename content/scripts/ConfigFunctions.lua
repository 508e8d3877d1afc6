-- The options table and the three functions through which the program reads, writes and saves it.
-- "GetElement" leaves the value, or nil, in the global currentElement, which the program then reads.

configOptions = {}

function GetElement(name)
    currentElement = configOptions[name]
end

function SetElement(name, value)
    configOptions[name] = value
end

-- The shortest of Lua's usual number texts that reads back as the same number.
local function NumberSource(value)
    if value ~= value then
        return "0/0"
    elseif value == math.huge then
        return "1/0"
    elseif value == -math.huge then
        return "-1/0"
    end
    local text = string.format("%.14g", value)
    if tonumber(text) ~= value then
        text = string.format("%.17g", value)
    end
    return text
end

-- The Lua source of a value, or nil for one that is not saved. The options file is run at the next
-- start, so text is always written quoted: nothing a player types can become code.
local function ValueSource(value)
    local kind = type(value)
    if kind == "string" then
        return string.format("%q", value)
    elseif kind == "number" then
        return NumberSource(value)
    elseif kind == "boolean" then
        return tostring(value)
    end
    return nil
end

-- Writes every option as a "SetElement" line, sorted by name. The file is written beside the old one
-- and renamed over it, so an interrupted save keeps the old options.
function SaveConfig(path)
    local names = {}
    for name, value in pairs(configOptions) do
        if type(name) == "string" and ValueSource(value) then
            names[#names + 1] = name
        end
    end
    table.sort(names)

    local lines = {"-- The options of this player, written by the game.\n"}
    for _, name in ipairs(names) do
        lines[#lines + 1] = string.format("SetElement(%q, %s)\n", name, ValueSource(configOptions[name]))
    end

    local temporary = path .. ".tmp"
    local file = io.open(temporary, "w")
    if not file then
        return false
    end
    local written = file:write(table.concat(lines))
    local closed = file:close()
    if not (written and closed and os.rename(temporary, path)) then
        os.remove(temporary)
        return false
    end
    return true
end
