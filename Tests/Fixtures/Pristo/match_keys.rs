fn action(key: char) -> Action {
    match key {
        'q' | 'Q' => Action::Quit,
        'r' | 'R' | ' ' => Action::Restore,
        _ => Action::None,
    }
}
