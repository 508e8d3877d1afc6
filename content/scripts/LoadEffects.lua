-- Effects, defined through gEffects. The program calls "LoadEffectsScripts" and then "LoadEffects"
-- last of its start-up calls.

function LoadEffectsScripts()
end

function LoadEffects()
end
