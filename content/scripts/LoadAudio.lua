-- Sound samples and music, loaded through gAudio when the program calls "LoadAudio".

function LoadAudio()
end
